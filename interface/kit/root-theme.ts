import { useSyncExternalStore } from 'react'

export type RootTheme = 'light' | 'dark'

function subscribe(onChange: () => void): () => void {
  const observer = new MutationObserver(onChange)
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ['class'] })
  return () => observer.disconnect()
}

const snapshot = (): RootTheme => (document.documentElement.classList.contains('dark') ? 'dark' : 'light')

/**
 * The theme in force, as the root element's `dark` class says; follows every change of the class
 * (the shell sets it after rendering, and again on a live change of the system scheme).
 */
export function useRootTheme(): RootTheme {
  return useSyncExternalStore(subscribe, snapshot, () => 'light')
}
