import { memo, useEffect, useRef } from 'react'
import { useStore } from '@xyflow/react'
import { Maximize, Minus, Plus, Scan } from 'lucide-react'
import { Button } from '../kit/button'
import { LazyTip, useLazyTips } from './lazy-tips'
import { controlsWheelZoom, wheelZoomDuration, zoomDuration } from './viewport'

export interface BoardControlsProps {
  zoomTo: (zoom: number, duration?: number, reset?: boolean) => void
  zoomStep: (direction: number) => void
  baseZoom: () => number
  fit: () => void
  zoomSelected: () => void
}

/** The floating zoom bar: steps, the percentage (which resets to 100 %), fit and zoom to the selection. */
export const BoardControls = memo(function BoardControls({ zoomTo, zoomStep, baseZoom, fit, zoomSelected }: BoardControlsProps) {
  const zoom = useStore((state) => state.transform[2])
  const barRef = useRef<HTMLDivElement>(null)
  const tips = useLazyTips(barRef)
  const wheel = useRef({ zoomTo, baseZoom })
  wheel.current = { zoomTo, baseZoom }

  // Not passive, so a Ctrl+wheel over the bar never zooms the page.
  useEffect(() => {
    const bar = barRef.current
    if (!bar) return
    const onWheel = (event: WheelEvent) => {
      event.preventDefault()
      event.stopPropagation()
      if (event.deltaY === 0) return
      wheel.current.zoomTo(controlsWheelZoom(wheel.current.baseZoom(), event.deltaY), wheelZoomDuration)
    }
    bar.addEventListener('wheel', onWheel, { passive: false })
    return () => bar.removeEventListener('wheel', onWheel)
  }, [])

  return (
    <div ref={barRef} className="board-controls nowheel" onPointerEnter={tips.onPointerEnter} onFocus={tips.onFocus}>
      <LazyTip tips={tips} label="Zoom ud">
        <Button variant="ghost" size="icon" aria-label="Zoom ud" onClick={() => zoomStep(-1)}>
          <Minus />
        </Button>
      </LazyTip>
      <button type="button" className="zoom-value" aria-label={`${Math.round(zoom * 100)}%: Nulstil zoom til 100%`} onClick={() => zoomTo(1, zoomDuration, true)}>
        {Math.round(zoom * 100)}%
      </button>
      <LazyTip tips={tips} label="Zoom ind">
        <Button variant="ghost" size="icon" aria-label="Zoom ind" onClick={() => zoomStep(1)}>
          <Plus />
        </Button>
      </LazyTip>
      <i />
      <LazyTip tips={tips} label="Tilpas board · F">
        <Button variant="ghost" size="icon" aria-label="Tilpas board" onClick={fit}>
          <Scan />
        </Button>
      </LazyTip>
      <LazyTip tips={tips} label="Zoom til valgte">
        <Button variant="ghost" size="icon" aria-label="Zoom til valgte" onClick={zoomSelected}>
          <Maximize />
        </Button>
      </LazyTip>
    </div>
  )
})
