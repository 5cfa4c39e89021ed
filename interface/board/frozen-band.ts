import { useEffect, type RefObject } from 'react'
import { useStoreApi } from '@xyflow/react'

/**
 * Keeps a frozen band (the date header's track, the phase column) in step with the canvas while the focus moves
 * through it. The bands clip their content, yet the browser scrolls them to show a control that takes the focus
 * beyond their end (Tab to a phase below the view, a pin right of it); that scroll becomes a pan of the canvas, and
 * the band itself never stays scrolled. A control before their start, which no scroll can reach, is panned to as well.
 */
export function useFrozenBand(band: RefObject<HTMLElement | null>, axis: 'x' | 'y'): void {
  const flow = useStoreApi()
  useEffect(() => {
    const element = band.current
    if (!element) return
    const panBy = (by: number) => {
      const { transform, panZoom } = flow.getState()
      const [x, y, zoom] = transform
      void panZoom?.setViewport(axis === 'x' ? { x: x - by, y, zoom } : { x, y: y - by, zoom }, { duration: 0 })
    }
    // Scroll events do not bubble: the capture phase sees the band's own and those of the boxes inside it.
    const onScroll = (event: Event) => {
      const scrolled = event.target
      if (!(scrolled instanceof HTMLElement) || (scrolled.scrollLeft === 0 && scrolled.scrollTop === 0)) return
      const by = scrolled === element ? (axis === 'x' ? scrolled.scrollLeft : scrolled.scrollTop) : 0
      scrolled.scrollLeft = 0
      scrolled.scrollTop = 0
      if (by !== 0) panBy(by)
    }
    const onFocus = (event: FocusEvent) => {
      if (!(event.target instanceof HTMLElement)) return
      const shown = element.getBoundingClientRect()
      const box = event.target.getBoundingClientRect()
      const before = axis === 'x' ? box.left - shown.left : box.top - shown.top
      if (before < 0) panBy(before)
    }
    element.addEventListener('scroll', onScroll, { capture: true })
    element.addEventListener('focusin', onFocus)
    return () => {
      element.removeEventListener('scroll', onScroll, { capture: true })
      element.removeEventListener('focusin', onFocus)
    }
  }, [band, axis, flow])
}
