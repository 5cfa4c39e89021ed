// A focus that a script places after a key (Enter on a picker, a dialog opened by a shortcut) is a keyboard focus, but
// web engines show :focus-visible there only after keys without modifiers, and never after a key the host kept (the
// desktop's Ctrl+Q). Such a focus is marked with `data-focus-ring`, which the style sheet draws as the focus ring.

export const focusRingAttribute = 'data-focus-ring'

let keyboard = false

/** The next focus counts as placed from the keyboard, as after a request that came from outside the page. */
export function keyboardFocusNext(): void {
  keyboard = true
}

/** Follows whether the last input came from keys or a pointer, and marks the focus it places; returns the undo. */
export function markKeyboardFocus(target: Window): () => void {
  const onKey = () => {
    keyboard = true
  }
  const onPointer = () => {
    keyboard = false
  }
  const onFocusIn = (event: FocusEvent) => {
    const element = event.target
    if (keyboard && element instanceof Element && !element.matches(':focus-visible')) element.setAttribute(focusRingAttribute, '')
  }
  const onFocusOut = (event: FocusEvent) => {
    if (event.target instanceof Element) event.target.removeAttribute(focusRingAttribute)
  }
  target.addEventListener('keydown', onKey, true)
  target.addEventListener('pointerdown', onPointer, true)
  target.addEventListener('focusin', onFocusIn, true)
  target.addEventListener('focusout', onFocusOut, true)
  return () => {
    target.removeEventListener('keydown', onKey, true)
    target.removeEventListener('pointerdown', onPointer, true)
    target.removeEventListener('focusin', onFocusIn, true)
    target.removeEventListener('focusout', onFocusOut, true)
  }
}
