// Less than this is a fractional scroll offset snapped to the device's pixels, not a scroll that moved the anchor.
const SNAP = 1

// The middle of a box: a control's own press (a slight scale about its middle) leaves it where it is.
const middle = (element: Element) => {
  const box = element.getBoundingClientRect()
  return { x: box.left + box.width / 2, y: box.top + box.height / 2 }
}

/**
 * For a list or menu that closes on scroll, watched from its opening: whether a scroll now should close it. A scroll
 * made just before the press that opened it reports its event with the next frame, after the opening; until that
 * frame has begun, only a scroll that moved `anchor` on the screen counts.
 */
export function scrollCloser(anchor: Element): { closes: () => boolean; stop: () => void } {
  const at = middle(anchor)
  let settled = false
  const frame = requestAnimationFrame(() => (settled = true))
  return {
    closes: () => {
      if (settled) return true
      const now = middle(anchor)
      return Math.abs(now.x - at.x) >= SNAP || Math.abs(now.y - at.y) >= SNAP
    },
    stop: () => cancelAnimationFrame(frame),
  }
}
