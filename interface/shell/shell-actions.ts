import { createBackup } from '../state/persistence'
import { appStore, errorText, type AppStore } from '../state/store'

export const backupDoneMessage = 'Backup oprettet'

/** The other of light and dark than the one on screen; "system" is never written here. */
export function flippedTheme(darkOnScreen: boolean): 'light' | 'dark' {
  return darkOnScreen ? 'light' : 'dark'
}

/** Flips the theme on screen, read from the root's class, as a settings write outside the undo history. */
export function flipTheme(store: { getState(): AppStore } = appStore, root: Element = document.documentElement): void {
  const theme = flippedTheme(root.classList.contains('dark'))
  store.getState().setSettings({ theme })
}

/** Creates a backup of what is stored and toasts the outcome; the mark of unsaved changes stays as it is. */
export async function backupWithToast(store: { getState(): AppStore } = appStore, backup: () => Promise<string> = createBackup): Promise<void> {
  try {
    await backup()
    store.getState().notify(backupDoneMessage)
  } catch (error) {
    store.getState().notify(errorText(error), true)
  }
}
