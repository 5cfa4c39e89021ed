/**
 * For a list or menu that closes on scroll, watched from its opening: whether a scroll now should close it. A scroll
 * made just before the press that opened it reports its event with the next frame, after the opening; until that
 * frame has begun, only a scroll that moved `anchor` on the screen counts.
 */
export function scrollCloser(anchor: Element): { closes: () => boolean; stop: () => void } {
  const at = anchor.getBoundingClientRect()
  let settled = false
  const frame = requestAnimationFrame(() => (settled = true))
  return {
    closes: () => {
      if (settled) return true
      const now = anchor.getBoundingClientRect()
      return Math.abs(now.left - at.left) >= 0.5 || Math.abs(now.top - at.top) >= 0.5
    },
    stop: () => cancelAnimationFrame(frame),
  }
}
