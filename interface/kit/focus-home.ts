/** Asked of the focus home (an element marked `data-focus-home`) when what had the focus inside it is gone. */
export const focusHomeEvent = 'focushome'

/** The focus home around an element, if any. */
export function focusHomeOf(element: Element | null | undefined): HTMLElement | null {
  return element?.closest<HTMLElement>('[data-focus-home]') ?? null
}

/** Asks the home to put the focus on what stands in for the element that had it; true when it did. */
export function giveFocusHome(home: HTMLElement | null): boolean {
  if (!home?.isConnected) return false
  return !home.dispatchEvent(new Event(focusHomeEvent, { cancelable: true }))
}
