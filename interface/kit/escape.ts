// Escape presses that closed a menu or popover; a panel or mode beneath it stays for the next press.
const claimed = new WeakSet<object>()

/** Marks an Escape as used by the menu or popover it closed. */
export function claimEscape(event: object): void {
  claimed.add(event)
}

/** Whether a menu or popover has already used this Escape. */
export function escapeClaimed(event: object): boolean {
  return claimed.has(event)
}

/** An `onEscapeKeyDown` for a floating layer: the caller's own handler, then the claim unless the caller kept the layer open. */
export const claimingEscape =
  (handler?: (event: KeyboardEvent) => void) =>
  (event: KeyboardEvent): void => {
    handler?.(event)
    if (!event.defaultPrevented) claimEscape(event)
  }
