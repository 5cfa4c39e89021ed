import { useEffect, type RefObject } from 'react'
import { useStoreApi } from '@xyflow/react'

/**
 * Keeps a frozen band (the date header's track, the phase column) in step with the canvas. The bands clip their
 * content, yet the browser still scrolls them to show a control that takes the focus (Tab to a phase below the
 * view, a pin right of it); that scroll becomes a pan of the canvas, and the band itself never stays scrolled.
 */
export function useFrozenBand(band: RefObject<HTMLElement | null>, axis: 'x' | 'y'): void {
  const flow = useStoreApi()
  useEffect(() => {
    const element = band.current
    if (!element) return
    // Scroll events do not bubble: the capture phase sees the band's own and those of the boxes inside it.
    const onScroll = (event: Event) => {
      const scrolled = event.target
      if (!(scrolled instanceof HTMLElement) || (scrolled.scrollLeft === 0 && scrolled.scrollTop === 0)) return
      const by = scrolled === element ? (axis === 'x' ? scrolled.scrollLeft : scrolled.scrollTop) : 0
      scrolled.scrollLeft = 0
      scrolled.scrollTop = 0
      if (by === 0) return
      const { transform, panZoom } = flow.getState()
      const [x, y, zoom] = transform
      void panZoom?.setViewport(axis === 'x' ? { x: x - by, y, zoom } : { x, y: y - by, zoom }, { duration: 0 })
    }
    element.addEventListener('scroll', onScroll, { capture: true })
    return () => element.removeEventListener('scroll', onScroll, { capture: true })
  }, [band, axis, flow])
}
