import { useLayoutEffect, useRef, type ComponentProps } from 'react'
import type { Dialog as DialogPrimitive } from 'radix-ui'
import { inContextMenu } from './context-menu-panel'
import { focusPlace, focusSuccessor, type FocusPlace } from './focus-successor'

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

/** How long the opener takes no Enter or Space after an overlay closed on it: a hurried second press would open it again. */
export const hurriedKeyMs = 500

/**
 * Keeps a hurried Enter or Space, or one held down from the overlay and repeating, from activating the element focus
 * went back to; the first fresh press after the moment, a release after it or leaving the element ends the hold.
 */
export function holdHurriedKeys(element: HTMLElement, ms = hurriedKeyMs): void {
  const until = performance.now() + ms
  const release = () => {
    element.removeEventListener('keydown', swallow, true)
    element.removeEventListener('keyup', ended, true)
    element.removeEventListener('blur', release)
  }
  const swallow = (event: KeyboardEvent) => {
    if (event.key !== 'Enter' && event.key !== ' ') return
    if (!event.repeat && performance.now() >= until) return release()
    event.preventDefault()
    event.stopImmediatePropagation()
  }
  const ended = () => {
    if (performance.now() >= until) release()
  }
  element.addEventListener('keydown', swallow, true)
  element.addEventListener('keyup', ended, true)
  element.addEventListener('blur', release)
}

// Whether the user's last input was Enter or Space (not another key or a pointer press): an overlay closed by it hands the opener a hold.
let lastInputActivated = false
let watching = false
function watchActivations(): void {
  if (watching) return
  watching = true
  window.addEventListener('keydown', (event) => (lastInputActivated = event.key === 'Enter' || event.key === ' '), true)
  window.addEventListener('pointerdown', () => (lastInputActivated = false), true)
}

/** Whether the overlay closing now was closed by a key press (Enter or Space) rather than Escape or the pointer. */
function closedByActivation(): boolean {
  return lastInputActivated
}

/**
 * Gives focus back, when an overlay closes, to the element that had it when the overlay opened.
 * Callers open dialogs from their own state, without the primitive's trigger, which would drop it.
 */
function useReturnFocus(handlers: { onOpenAutoFocus?: AutoFocusHandler; onCloseAutoFocus?: AutoFocusHandler }, subject: unknown) {
  const opener = useRef<FocusPlace>(focusPlace(null))
  const note = (target: HTMLElement | null) => {
    opener.current = focusPlace(target)
  }
  // A panel that stays open for another subject takes the element that asked for it as its opener, unless asked from inside.
  const noted = useRef(subject)
  useLayoutEffect(() => {
    if (noted.current === subject) return
    noted.current = subject
    const target = returnTarget(document.activeElement)
    if (target && !target.closest('[role="dialog"]')) note(target)
  }, [subject])
  return {
    onOpenAutoFocus: (event: Event) => {
      // Runs before focus moves into the panel.
      note(returnTarget(document.activeElement))
      watchActivations()
      handlers.onOpenAutoFocus?.(event)
    },
    onCloseAutoFocus: (event: Event) => {
      handlers.onCloseAutoFocus?.(event)
      // Only when focus went down with the panel; never take it from where the user has moved it.
      const lost = !document.activeElement || document.activeElement === document.body
      if (event.defaultPrevented || !lost) return
      const back = opener.current.control
      if (!back?.isConnected) {
        // An opener that went with what the overlay deleted (a project card, a task's row, a board card) is stood in for.
        if (focusSuccessor(opener.current)) event.preventDefault()
        return
      }
      event.preventDefault()
      back.focus({ preventScroll: true })
      if (closedByActivation()) holdHurriedKeys(back)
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

/** One rule for dialogs and side panels: focus goes back to the opener (of the latest `subject` shown); an outside press, focus or Escape closes, unless in a context menu. */
export function useOverlayRules(handlers: OverlayHandlers, subject?: unknown) {
  const focus = useReturnFocus(handlers, subject)
  return {
    ...focus,
    onPointerDownOutside: menuAware(handlers.onPointerDownOutside),
    onFocusOutside: menuAware(handlers.onFocusOutside),
    onInteractOutside: menuAware(handlers.onInteractOutside),
    onEscapeKeyDown: menuAware(handlers.onEscapeKeyDown),
  }
}
