/** The attribute of the element that holds an open context menu's panel, outside the React tree's own DOM. */
export const contextMenuPortalAttribute = 'data-context-menu-portal'

/** Whether an event happened inside a context menu: dialogs and triggers treat such events as the menu's own. */
export function inContextMenu(target: EventTarget | null): boolean {
  return typeof Element !== 'undefined' && target instanceof Element && target.closest(`[${contextMenuPortalAttribute}]`) !== null
}
