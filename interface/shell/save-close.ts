import type { CloseRequestEvent, Platform } from '../state/platform'
import { waitForSaves } from '../state/persistence'
import { errorText, savingLost, storeLost, type AppStore } from '../state/store'
import { keyboardFocusNext } from '../kit/focus-ring'

export const savedMessage = 'Gemt lokalt'
export const newChangesMessage = 'Der er kommet nye ændringer · gem igen'
export const saveFailedPrefix = 'Gemning fejlede: '
export const closeFailedPrefix = 'Kan ikke lukke sikkert: '

export interface SaveCloseHost {
  store: { getState(): AppStore }
  platform: Pick<Platform, 'closeWindow' | 'destroyWindow'>
  /** The `saveBusy` flag of the root: "Gem" buttons disabled and spinning. */
  setSaveBusy(busy: boolean): void
  /** Shows the close confirmation; once nothing can be stored, it is also where the loss is explained. */
  askBeforeClosing(): void
}

export interface SaveClose {
  /** True when the checkpoint succeeded and nothing is left unsaved; failures become toasts, and a lost storage the question. */
  saveNow(): Promise<boolean>
  /** Asks the window to close, or opens the question; rejects with a pending save's or the close call's error. */
  closeWindow(): Promise<void>
  /** The listener for every close request of the window. */
  onCloseRequest(event: CloseRequestEvent): Promise<void>
  /** "Gem og luk": closes only after a checkpoint that left nothing unsaved. */
  saveAndClose(): Promise<void>
  /** Closes although nothing can be stored any more; only while that is so. */
  closeWithoutSaving(): Promise<void>
  /** The listener for the system's request to end: the focused field is committed and every save finishes, then the window goes without a question. */
  onEndRequest(): Promise<void>
  readonly saveInFlight: boolean
  readonly closingAllowed: boolean
}

/**
 * A field that commits on blur writes its value before the workspace is saved or the window goes. Its text is in the
 * store then; the keyboard stays where it was, so keys typed on are not taken for shortcuts, and the close question
 * opened next gives the focus back to it.
 */
export function commitFocused(): void {
  if (typeof document === 'undefined') return
  const active = document.activeElement
  if (!(active instanceof HTMLElement) || active === document.body) return
  active.blur()
  if (active.isConnected && (!document.activeElement || document.activeElement === document.body)) active.focus({ preventScroll: true })
}

export function createSaveClose(host: SaveCloseHost): SaveClose {
  let saveInFlight = false
  // "saved": nothing was left unsaved, which a storage lost before the request undoes; "lost": closing without saving.
  let closingAllowed: false | 'saved' | 'lost' = false
  const state = () => host.store.getState()
  const closeFailed = (error: unknown) => state().notify(closeFailedPrefix + errorText(error), true)

  async function saveNow(): Promise<boolean> {
    if (saveInFlight) return false
    // No save can succeed: the question says why and how to keep the work.
    if (storeLost(state())) {
      host.askBeforeClosing()
      return false
    }
    saveInFlight = true
    host.setSaveBusy(true)
    try {
      commitFocused()
      await state().checkpoint()
      if (!state().needsSave) {
        state().notify(savedMessage)
        return true
      }
      state().notify(newChangesMessage)
      return false
    } catch (error) {
      if (storeLost(state())) host.askBeforeClosing()
      else state().notify(saveFailedPrefix + errorText(error), true)
      return false
    } finally {
      saveInFlight = false
      host.setSaveBusy(false)
    }
  }

  async function closeWindow(): Promise<void> {
    // Once no save can succeed, the question offers to close without one, after the user has kept what they want.
    const ask = () => host.askBeforeClosing()
    if (storeLost(state())) return ask()
    try {
      await waitForSaves()
    } catch (error) {
      if (!savingLost(error)) throw error
      return ask()
    }
    if (state().needsSave || storeLost(state())) return ask()
    closingAllowed = 'saved'
    try {
      await host.platform.closeWindow()
    } catch (error) {
      closingAllowed = false
      throw error
    }
  }

  async function onCloseRequest(event: CloseRequestEvent): Promise<void> {
    // The host tells of a lost storage just before the request that its own close call raises: then the page asks.
    if (closingAllowed === 'lost' || (closingAllowed === 'saved' && !storeLost(state()))) return
    closingAllowed = false
    event.preventDefault()
    // No press in the page asked (a key the host kept, the window's own button): the question's focus shows its ring.
    keyboardFocusNext()
    // Every request gets an answer the user can see: the question, the window going, or the toast.
    try {
      commitFocused()
      if (state().needsSave) {
        host.askBeforeClosing()
        return
      }
      await closeWindow()
    } catch (error) {
      closeFailed(error)
    }
  }

  async function saveAndClose(): Promise<void> {
    if (!(await saveNow())) return
    try {
      await closeWindow()
    } catch (error) {
      closeFailed(error)
    }
  }

  async function closeWithoutSaving(): Promise<void> {
    if (!storeLost(state())) return
    closingAllowed = 'lost'
    try {
      await host.platform.closeWindow()
    } catch (failure) {
      closingAllowed = false
      closeFailed(failure)
    }
  }

  async function onEndRequest(): Promise<void> {
    commitFocused()
    try {
      await waitForSaves()
    } catch {
      // A save that could not be stored (the storage lost, another program's write lock) is the host's to report.
    }
    await host.platform.destroyWindow()
  }

  return {
    saveNow,
    closeWindow,
    onCloseRequest,
    saveAndClose,
    closeWithoutSaving,
    onEndRequest,
    get saveInFlight() {
      return saveInFlight
    },
    get closingAllowed() {
      return closingAllowed !== false
    },
  }
}

/**
 * Listens for the window's close requests until the returned stop is called. A registration that
 * completes after the stop is removed at once (React's strict mode mounts twice).
 */
export function listenForClose(
  platform: Pick<Platform, 'onCloseRequested'>,
  handler: (event: CloseRequestEvent) => Promise<void>,
): () => void {
  let live = true
  let unlisten: (() => Promise<void>) | null = null
  const quietly = (stop: () => Promise<void>) => stop().catch((error: unknown) => console.error(error))
  platform.onCloseRequested(handler).then(
    (stop) => {
      if (live) unlisten = stop
      else void quietly(stop)
    },
    (error: unknown) => console.error(error),
  )
  return () => {
    live = false
    if (unlisten) void quietly(unlisten)
    unlisten = null
  }
}
