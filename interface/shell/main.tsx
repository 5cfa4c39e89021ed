import { StrictMode } from 'react'
import { createRoot } from 'react-dom/client'
import '../styles/app.css'
import { App } from './App'
import { loadSchema } from '../model/load-schema'
import { fetchDisplayFont, keepStartupAnimations } from './startup'
import { keepKeysWithTheirField } from '../kit/typed-focus'

// The page document already shows the start-up screen; React's copy picks up its animations where they are.
keepStartupAnimations(document)
fetchDisplayFont(window)
keepKeysWithTheirField(window)
// Fetched beside React's first render, not after it.
void loadSchema()
createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
)
