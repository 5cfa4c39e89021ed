import { useLayoutEffect, useRef, type ComponentProps } from 'react'
import type { Dialog as DialogPrimitive } from 'radix-ui'
import { inContextMenu, menuReturn } from './context-menu-panel'
import { focusPlace, focusScreenHeading, focusSuccessor, type FocusPlace } from './focus-successor'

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
    // A context menu says itself where the focus goes back to (a surface around the whole page names no trigger).
    const own = menuReturn(panel)
    if (own !== undefined) {
      element = own
      continue
    }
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

/** An overlay's opener, and the overlay it was opened from, whose own opener stands in once both are gone. */
type Opener = { place: FocusPlace; from: { panel: Element; opener: Opener } | null }

const noOpener: Opener = { place: focusPlace(null), from: null }

// The overlays from their opening until their closing has handed the focus on, the latest last.
const shown: { panel: Element; opener: Opener }[] = []

const closing = (panel: Element) => !panel.isConnected || panel.getAttribute('data-state') === 'closed'

/**
 * What an overlay opening now goes back to: the element that has the focus, and the overlay that holds it; with the
 * focus lost, the overlay just closed to make room for this one (a palette entry that opens a dialog).
 */
function openerOf(target: HTMLElement | null): Opener {
  const holder = target ? shown.findLast(({ panel }) => panel.contains(target)) : shown.findLast(({ panel }) => closing(panel))
  return { place: focusPlace(target), from: holder ? { panel: holder.panel, opener: holder.opener } : null }
}

/** Focuses what stands for the opener: itself, its stand-in, else along the overlays it was opened from, else the screen's heading; the element itself when it is the opener. */
function giveBack(opener: Opener): HTMLElement | boolean {
  let link: Opener | null = opener
  for (let depth = 0; link && depth < 8; depth++) {
    const back = link.place.control
    back?.focus({ preventScroll: true })
    // Connected and able to hold the focus (a surface around the page that opened a menu is not).
    if (back && document.activeElement === back) return depth === 0 ? back : true
    // An opener that went with what the overlay deleted (a project card, a task's row, a board card) is stood in for.
    if (focusSuccessor(link.place)) return true
    const from: Opener['from'] = link.from
    // The overlay it was opened from is still open: the focus stays within it.
    if (from && !closing(from.panel) && from.panel instanceof HTMLElement) {
      from.panel.focus({ preventScroll: true })
      return true
    }
    link = from?.opener ?? null
  }
  // Nothing of the way back is left (it went with the screen the overlay changed) or there was none: the screen's heading.
  return focusScreenHeading()
}

/**
 * Gives focus back, when an overlay closes, to the element that had it when the overlay opened.
 * Callers open dialogs from their own state, without the primitive's trigger, which would drop it.
 */
function useReturnFocus(handlers: { onOpenAutoFocus?: AutoFocusHandler; onCloseAutoFocus?: AutoFocusHandler }, subject: unknown) {
  const opener = useRef<Opener>(noOpener)
  // A panel that stays open for another subject takes the element that asked for it as its opener, unless asked from inside.
  const noted = useRef(subject)
  useLayoutEffect(() => {
    if (noted.current === subject) return
    noted.current = subject
    const target = returnTarget(document.activeElement)
    if (target && !target.closest('[role="dialog"]')) opener.current = openerOf(target)
  }, [subject])
  return {
    onOpenAutoFocus: (event: Event) => {
      // Runs before focus moves into the panel, which is the event's target.
      opener.current = openerOf(returnTarget(document.activeElement))
      if (event.currentTarget instanceof Element) shown.push({ panel: event.currentTarget, opener: opener.current })
      watchActivations()
      handlers.onOpenAutoFocus?.(event)
    },
    onCloseAutoFocus: (event: Event) => {
      const at = shown.findIndex(({ panel }) => panel === event.currentTarget)
      if (at >= 0) shown.splice(at, 1)
      handlers.onCloseAutoFocus?.(event)
      // Only when focus went down with the panel; never take it from where the user has moved it.
      const lost = !document.activeElement || document.activeElement === document.body
      if (event.defaultPrevented || !lost) return
      const back = giveBack(opener.current)
      if (!back) return
      event.preventDefault()
      if (back !== true && closedByActivation()) holdHurriedKeys(back)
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
