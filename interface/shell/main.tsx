import { createRoot } from 'react-dom/client'
import '../styles/app.css'

createRoot(document.getElementById('root')!).render(<p>Vestrand</p>)
