import { useCallback, useEffect, type RefObject } from 'react'
import { useStoreApi } from '@xyflow/react'

/**
 * How far the view must move along one axis to show the span [start, end] inside [from, to], in screen px: negative
 * to bring in what lies before the start, positive for what lies beyond the end; the span's start wins when both
 * ends cannot be shown.
 */
export function revealShift(start: number, end: number, from: number, to: number): number {
  if (start < from) return start - from
  if (end > to) return Math.min(end - to, start - from)
  return 0
}

/** Moves the view by a distance in screen px, at once. */
export function usePanBy(): (dx: number, dy: number) => void {
  const flow = useStoreApi()
  return useCallback(
    (dx, dy) => {
      if (dx === 0 && dy === 0) return
      const { transform, panZoom } = flow.getState()
      const [x, y, zoom] = transform
      void panZoom?.setViewport({ x: x - dx, y: y - dy, zoom }, { duration: 0 })
    },
    [flow],
  )
}

/**
 * Keeps a frozen band (the date header's track, the phase column) in step with the canvas while the focus moves
 * through it. The bands clip their content, yet the browser scrolls them to show a control that takes the focus
 * (Tab to a phase below the view, a pin right of it); that scroll becomes a pan of the canvas, and the band itself
 * never stays scrolled. A control before the band's start, which no scroll reaches, is panned to as well.
 */
export function useFrozenBand(band: RefObject<HTMLElement | null>, axis: 'x' | 'y'): void {
  const panBy = usePanBy()
  useEffect(() => {
    const element = band.current
    if (!element) return
    const along = (dx: number, dy: number) => (axis === 'x' ? panBy(dx, 0) : panBy(0, dy))
    // Scroll events do not bubble: the capture phase sees the band's own and those of the boxes inside it.
    const onScroll = (event: Event) => {
      const scrolled = event.target
      if (!(scrolled instanceof HTMLElement) || (scrolled.scrollLeft === 0 && scrolled.scrollTop === 0)) return
      const [dx, dy] = scrolled === element ? [scrolled.scrollLeft, scrolled.scrollTop] : [0, 0]
      scrolled.scrollLeft = 0
      scrolled.scrollTop = 0
      along(dx, dy)
    }
    const onFocus = (event: FocusEvent) => {
      if (!(event.target instanceof HTMLElement)) return
      const shown = element.getBoundingClientRect()
      const box = event.target.getBoundingClientRect()
      along(revealShift(box.left, box.right, shown.left, shown.right), revealShift(box.top, box.bottom, shown.top, shown.bottom))
    }
    element.addEventListener('scroll', onScroll, { capture: true })
    element.addEventListener('focusin', onFocus)
    return () => {
      element.removeEventListener('scroll', onScroll, { capture: true })
      element.removeEventListener('focusin', onFocus)
    }
  }, [band, axis, panBy])
}

/**
 * Pans the canvas to a control inside it that takes the focus from the keyboard, when the canvas's edge clips it: the
 * library undoes the browser's own scroll to it, which would otherwise leave the focus out of sight.
 */
export function useRevealFocus(canvas: RefObject<HTMLElement | null>): void {
  const panBy = usePanBy()
  useEffect(() => {
    const element = canvas.current
    if (!element) return
    const onFocus = (event: FocusEvent) => {
      // A press on a card focuses it too; the view then stays where the pointer found it.
      if (!(event.target instanceof Element) || !event.target.matches(':focus-visible')) return
      const shown = element.getBoundingClientRect()
      const box = event.target.getBoundingClientRect()
      panBy(revealShift(box.left, box.right, shown.left, shown.right), revealShift(box.top, box.bottom, shown.top, shown.bottom))
    }
    element.addEventListener('focusin', onFocus)
    return () => element.removeEventListener('focusin', onFocus)
  }, [canvas, panBy])
}
