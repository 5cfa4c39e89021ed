import { useSyncExternalStore } from 'react'
import type { ResolvedTheme } from '../model/colors'

function subscribe(onChange: () => void): () => void {
  const observer = new MutationObserver(onChange)
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ['class'] })
  return () => observer.disconnect()
}

const snapshot = (): ResolvedTheme => (document.documentElement.classList.contains('dark') ? 'dark' : 'light')

/**
 * The theme in force, as the shell's root settings put it on the root element's `dark` class; follows every change
 * of the class (the shell sets it after rendering, and again on a live change of the system scheme).
 */
export function useResolvedTheme(): ResolvedTheme {
  return useSyncExternalStore(subscribe, snapshot, () => 'light')
}
