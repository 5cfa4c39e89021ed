// WebKitGTK ends an HTML drag without a pointerup or pointercancel for the press that began it, so it takes the next
// press for that one still held and fires no pointerdown for it: everything that acts on pointerdown (a menu's
// trigger, a stand-in that builds its control, a drag) misses that click. Such a press is handed its pointerdown.

/** Gives the first press after an HTML drag the pointerdown the engine left out; installed once at start, returns the undo. */
export function pressAfterDrag(target: Window): () => void {
  // A drag ended and no pointerdown came since.
  let owed = false
  const onDragEnd = () => {
    owed = true
  }
  const onPointerDown = () => {
    owed = false
  }
  const onMouseDown = (event: MouseEvent) => {
    if (!owed || !event.isTrusted) return
    owed = false
    const down = new PointerEvent('pointerdown', {
      bubbles: true,
      cancelable: true,
      composed: true,
      view: target,
      pointerId: 1,
      pointerType: 'mouse',
      isPrimary: true,
      width: 1,
      height: 1,
      pressure: 0.5,
      button: event.button,
      buttons: event.buttons,
      clientX: event.clientX,
      clientY: event.clientY,
      screenX: event.screenX,
      screenY: event.screenY,
      ctrlKey: event.ctrlKey,
      shiftKey: event.shiftKey,
      altKey: event.altKey,
      metaKey: event.metaKey,
    })
    event.target?.dispatchEvent(down)
    // As after a pointerdown whose default was prevented: no mousedown follows (nor its focus or text selection).
    if (down.defaultPrevented) {
      event.preventDefault()
      event.stopImmediatePropagation()
    }
  }
  target.addEventListener('dragend', onDragEnd, true)
  target.addEventListener('pointerdown', onPointerDown, true)
  target.addEventListener('mousedown', onMouseDown, true)
  return () => {
    target.removeEventListener('dragend', onDragEnd, true)
    target.removeEventListener('pointerdown', onPointerDown, true)
    target.removeEventListener('mousedown', onMouseDown, true)
  }
}
