import { StrictMode } from 'react'
import { createRoot } from 'react-dom/client'
import { RemoveScrollBar } from 'react-remove-scroll-bar'
import '../styles/app.css'
import { App } from './App'
import { loadSchema } from '../model/load-schema'
import { fetchDisplayFont, keepStartupAnimations } from './startup'
import { keepKeysWithTheirField } from '../kit/typed-focus'
import { releaseEndedAnimations } from '../kit/ended-animations'
import { markKeyboardFocus } from '../kit/focus-ring'
import { pressAfterDrag } from '../kit/press-after-drag'

// The page document already shows the start-up screen; React's copy picks up its animations where they are.
keepStartupAnimations(document)
fetchDisplayFont(window)
keepKeysWithTheirField(window)
releaseEndedAnimations(window)
markKeyboardFocus(window)
pressAfterDrag(window)
// Fetched beside React's first render, not after it.
void loadSchema()
createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
    {/* Dialogs, sheets, menus and selects lock the page's scrolling with one shared style sheet, added as the first
        opens and taken away as the last closes; WebKit keeps megabytes from every sheet taken away, so this lock holds
        the sheet for the page's life. The page itself never scrolls. */}
    <RemoveScrollBar />
  </StrictMode>,
)
