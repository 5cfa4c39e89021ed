/** The attribute of the element that holds an open context menu's panel, outside the React tree's own DOM. */
export const contextMenuPortalAttribute = 'data-context-menu-portal'

/** Whether an event happened inside a context menu: dialogs and triggers treat such events as the menu's own. */
export function inContextMenu(target: EventTarget | null): boolean {
  return typeof Element !== 'undefined' && target instanceof Element && target.closest(`[${contextMenuPortalAttribute}]`) !== null
}

// What each context menu's panel gives the focus back to, as its menu says; the menu notes it on its panel.
const returns = new WeakMap<Element, () => HTMLElement | null>()

export function noteMenuReturn(panel: Element, back: () => HTMLElement | null): void {
  returns.set(panel, back)
}

/** The element a context menu's panel gives the focus back to (the control in its trigger that had it, else the trigger); undefined for another panel. */
export function menuReturn(panel: Element): HTMLElement | null | undefined {
  return returns.get(panel)?.()
}
