import { useSyncExternalStore } from 'react'

function subscribe(changed: () => void): () => void {
  const observer = new MutationObserver(changed)
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ['class'] })
  return () => observer.disconnect()
}

const rootIsDark = () => document.documentElement.classList.contains('dark')

/** Whether the root carries `dark`, followed live, so a switch of the system theme renders the caller again. */
export function useRootDark(): boolean {
  return useSyncExternalStore(subscribe, rootIsDark, () => false)
}
