import { useSyncExternalStore } from 'react'

/** Whether the page is shown and its window has the focus: endless motion runs only then. */
export function pageAttended(document: Document): boolean {
  return document.visibilityState !== 'hidden' && document.hasFocus()
}

/** Calls `onChange` whenever the page is shown or hidden or its window gains or loses the focus; returns the unsubscribe. */
export function watchAttention(window: Window, onChange: () => void): () => void {
  window.addEventListener('focus', onChange)
  window.addEventListener('blur', onChange)
  window.document.addEventListener('visibilitychange', onChange)
  return () => {
    window.removeEventListener('focus', onChange)
    window.removeEventListener('blur', onChange)
    window.document.removeEventListener('visibilitychange', onChange)
  }
}

const subscribe = (onChange: () => void) => watchAttention(window, onChange)
const snapshot = () => pageAttended(document)

/** `pageAttended`, followed live by the calling component. */
export function usePageAttended(): boolean {
  return useSyncExternalStore(subscribe, snapshot, () => true)
}
