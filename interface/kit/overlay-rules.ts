import { useRef, type ComponentProps } from 'react'
import type { Dialog as DialogPrimitive } from 'radix-ui'
import { inContextMenu } from './context-menu-panel'
import { standIn } from './focus-successor'

type AutoFocusHandler = (event: Event) => void

/**
 * The element that focus goes back to: an entry of a menu or popover leaves with it, so the trigger that names or
 * controls it stands in for it (a submenu's trigger for its own menu in turn).
 */
export function returnTarget(active: Element | null): HTMLElement | null {
  let element = active
  for (let depth = 0; depth < 4; depth++) {
    // A menu names its trigger by aria-labelledby; a context menu and a popover (a create menu) are named by the trigger's aria-controls.
    const panel = element?.closest('[role="menu"], [data-slot="popover-content"][id]')
    if (!panel) break
    const labelledBy = panel.getAttribute('aria-labelledby')
    element = labelledBy
      ? panel.ownerDocument.getElementById(labelledBy)
      : panel.id
        ? ([...panel.ownerDocument.querySelectorAll('[aria-controls]')].find((trigger) => trigger.getAttribute('aria-controls') === panel.id) ?? null)
        : null
  }
  return element instanceof HTMLElement && element !== element.ownerDocument.body ? element : null
}

/**
 * Gives focus back, when an overlay closes, to the element that had it when the overlay opened.
 * Callers open dialogs from their own state, without the primitive's trigger, which would drop it.
 */
function useReturnFocus(handlers: { onOpenAutoFocus?: AutoFocusHandler; onCloseAutoFocus?: AutoFocusHandler }) {
  const opener = useRef<HTMLElement | null>(null)
  return {
    onOpenAutoFocus: (event: Event) => {
      // Runs before focus moves into the panel.
      opener.current = returnTarget(document.activeElement)
      handlers.onOpenAutoFocus?.(event)
    },
    onCloseAutoFocus: (event: Event) => {
      handlers.onCloseAutoFocus?.(event)
      // Only when focus went down with the panel; never take it from where the user has moved it.
      const lost = !document.activeElement || document.activeElement === document.body
      // An opener whose list item has left (a deleted card, a deleted task's row) is stood in for by its successor.
      const target = opener.current?.isConnected ? opener.current : standIn(opener.current)
      if (event.defaultPrevented || !lost || !target) return
      event.preventDefault()
      target.focus({ preventScroll: target === opener.current })
    },
  }
}

/** A press, focus or Escape in a context menu opened over a dialog or panel is not for it: it stays. */
const menuAware =
  <E extends Event>(handler?: (event: E) => void) =>
  (event: E) => {
    if (inContextMenu(event.target)) event.preventDefault()
    else handler?.(event)
  }

/** The handlers a dialog or side panel takes from its caller, and passes on through its overlay rules. */
export type OverlayHandlers = Pick<
  ComponentProps<typeof DialogPrimitive.Content>,
  'onOpenAutoFocus' | 'onCloseAutoFocus' | 'onPointerDownOutside' | 'onFocusOutside' | 'onInteractOutside' | 'onEscapeKeyDown'
>

/** One rule for dialogs and side panels: focus goes back to the opener; an outside press, focus or Escape closes, unless in a context menu. */
export function useOverlayRules(handlers: OverlayHandlers) {
  const focus = useReturnFocus(handlers)
  return {
    ...focus,
    onPointerDownOutside: menuAware(handlers.onPointerDownOutside),
    onFocusOutside: menuAware(handlers.onFocusOutside),
    onInteractOutside: menuAware(handlers.onInteractOutside),
    onEscapeKeyDown: menuAware(handlers.onEscapeKeyDown),
  }
}
