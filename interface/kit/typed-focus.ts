// A busy web view may hand the page a press ahead of keys typed before it; each event's timeStamp still says when
// it was made. Keys made before the press that moved the focus go to the field that had the focus when they were typed.

interface Press {
  at: number
  from: HTMLElement
}

/** Whether the element takes typed text: a text input, a text area or an editable element. */
export const isTypingField = (element: Element | null): element is HTMLElement =>
  element instanceof HTMLElement &&
  (element instanceof HTMLTextAreaElement ||
    (element instanceof HTMLInputElement && !['button', 'checkbox', 'radio', 'submit', 'reset', 'range', 'color', 'file'].includes(element.type)) ||
    element.isContentEditable)

const quietMs = 150

/** Watches presses and keys on `target`; returns the function that stops watching. */
export function keepKeysWithTheirField(target: Window): () => void {
  const document = target.document
  let press: Press | null = null
  // Where the press put the focus: it gets it back once the keys made before the press are in.
  let pressed: Element | null = null
  let timer = 0

  const giveBack = () => {
    target.clearTimeout(timer)
    timer = 0
    if (!pressed) return
    const to = pressed
    pressed = null
    if (to instanceof HTMLElement && to !== document.body && to.isConnected) to.focus({ preventScroll: true })
    else if (document.activeElement instanceof HTMLElement) document.activeElement.blur()
  }

  const onPress = (event: PointerEvent) => {
    giveBack()
    const active = document.activeElement
    press = isTypingField(active) ? { at: event.timeStamp, from: active } : null
  }

  const onKeyDown = (event: KeyboardEvent) => {
    if (!press) return
    if (event.timeStamp >= press.at || !press.from.isConnected) {
      // Keys arrive in the order they were made: from here on every key is newer than the press.
      giveBack()
      press = null
      return
    }
    target.clearTimeout(timer)
    timer = 0
    if (document.activeElement === press.from) return
    pressed ??= document.activeElement
    press.from.focus({ preventScroll: true })
  }

  const onKeyUp = (event: KeyboardEvent) => {
    if (pressed && press && event.timeStamp < press.at) {
      // Not at once: keys still queued would take the focus back and forth, each move a restyle and repaint.
      target.clearTimeout(timer)
      timer = target.setTimeout(giveBack, quietMs)
    }
  }

  target.addEventListener('pointerdown', onPress, true)
  target.addEventListener('keydown', onKeyDown, true)
  target.addEventListener('keyup', onKeyUp, true)
  return () => {
    target.clearTimeout(timer)
    target.removeEventListener('pointerdown', onPress, true)
    target.removeEventListener('keydown', onKeyDown, true)
    target.removeEventListener('keyup', onKeyUp, true)
  }
}
