import { errorText, type AppStore } from '../state/store'

export const savedMessage = 'Gemt lokalt'
export const newChangesMessage = 'Der er kommet nye ændringer · gem igen'
export const saveFailedPrefix = 'Gemning fejlede: '

/** The root's guard of the explicit save: a reference read at once, and the flag the buttons draw. */
export interface SaveGuard {
  inFlight: { current: boolean }
  setBusy: (busy: boolean) => void
}

/** Takes the focus from the page's focused element, so a field that commits on blur writes its value first. */
export function blurFocused(): void {
  if (typeof document === 'undefined') return
  const focused = document.activeElement
  if (focused instanceof HTMLElement) focused.blur()
}

/**
 * The explicit save: a checkpoint with its toasts. True when it succeeded and nothing is left unsaved;
 * never rejects, and a second call while one runs answers false at once.
 */
export async function saveNow(store: { getState(): AppStore }, guard: SaveGuard): Promise<boolean> {
  if (guard.inFlight.current) return false
  guard.inFlight.current = true
  guard.setBusy(true)
  try {
    blurFocused()
    await store.getState().checkpoint()
    if (!store.getState().needsSave) {
      store.getState().notify(savedMessage)
      return true
    }
    store.getState().notify(newChangesMessage)
    return false
  } catch (error) {
    store.getState().notify(saveFailedPrefix + errorText(error))
    return false
  } finally {
    guard.inFlight.current = false
    guard.setBusy(false)
  }
}
