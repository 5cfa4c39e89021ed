import { memo, useMemo, useRef, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react'
import { useStore } from '@xyflow/react'
import { appStore } from '../state/store'
import { useBoard } from './board-context'
import { draggedDayWidth, headerTicks, showsWeekNumbers, stripWidth, tickStep, tickWindow, type Tick, type TickStep, type TickWindow } from './header-geometry'
import { useFrozenBand } from './frozen-band'
import { MilestoneAccess, MilestonePins } from './MilestonePins'
import { useWindowDrag } from './window-drag'
import './board-frame.css'

// Only the strip follows a pan; the ticks inside it keep their flow positions.
function DateStrip({ width, zoom, children }: { width: number; zoom: number; children: ReactNode }) {
  const viewportX = useStore((state) => state.transform[0])
  return (
    <div className="timeline-dates" style={{ width, transform: `translateX(${viewportX}px) scaleX(${zoom})` }}>
      {children}
    </div>
  )
}

// Before the canvas has measured its pane, the window's width stands in for it.
function useTickWindow(dayWidth: number, step: TickStep, dayCount: number): TickWindow {
  const around = (state: { transform: [number, number, number]; width: number }) =>
    tickWindow(state.transform[0], state.transform[2], state.width > 0 ? state.width : window.innerWidth, dayWidth, step, dayCount)
  const from = useStore((state) => around(state).from)
  const to = useStore((state) => around(state).to)
  return useMemo(() => ({ from, to }), [from, to])
}

interface TicksProps {
  ticks: readonly Tick[]
  zoom: number
  step: number
  startResize: (event: ReactPointerEvent, step: number) => void
}

const Ticks = memo(function Ticks({ ticks, zoom, step, startResize }: TicksProps) {
  // Every handle sets the same width: one Tab stop for the row, not one per day.
  return ticks.map((tick, index) => (
    <div key={tick.index} className="timeline-tick" style={{ left: tick.left, width: tick.width }}>
      <span style={{ transform: `scaleX(${1 / zoom})` }}>
        {tick.label}{' '}
        {tick.week !== null && <small>Uge {tick.week}</small>}
      </span>
      <button
        type="button"
        className="day-resize-handle"
        aria-label="Træk dagens bredde"
        tabIndex={index === 0 ? 0 : -1}
        title="Træk for at ændre dagens bredde"
        onPointerDown={(event) => startResize(event, step)}
      />
    </div>
  ))
})

/** The header that stays on top while the canvas pans up and down, and follows it sideways. */
export const DateHeader = memo(function DateHeader() {
  const { previewProject, grid, setPreviews } = useBoard()
  const zoom = useStore((state) => state.transform[2])
  const drag = useWindowDrag()
  const track = useRef<HTMLDivElement>(null)
  useFrozenBand(track, 'x')

  const step = tickStep(grid.dayWidth, zoom)
  const weekNumbers = showsWeekNumbers(previewProject.board)
  const range = useTickWindow(grid.dayWidth, step, grid.days.length)
  const ticks = useMemo(() => headerTicks(grid, step, weekNumbers, range), [grid, step, weekNumbers, range])

  const clearPreviews = () =>
    setPreviews((current) => (current.dayWidth === null && current.phaseHeight === null ? current : { ...current, dayWidth: null, phaseHeight: null }))

  const startResize = (event: ReactPointerEvent, tickStepAtPress: number) => {
    event.preventDefault()
    event.stopPropagation()
    const x0 = event.clientX
    const w0 = grid.dayWidth
    const z = zoom
    const widthAt = (x: number) => draggedDayWidth(w0, x - x0, z, tickStepAtPress)
    drag({
      move: (moveEvent) => {
        const dayWidth = widthAt(moveEvent.clientX)
        setPreviews((current) => (current.dayWidth === dayWidth ? current : { ...current, dayWidth }))
      },
      up: (upEvent) => {
        const dayWidth = widthAt(upEvent.clientX)
        appStore.getState().setDayWidth(dayWidth)
        clearPreviews()
      },
      cancel: clearPreviews,
    })
  }

  return (
    <div className="timeline-frozen">
      <div className="timeline-corner">
        Faser <span>{previewProject.phases.length}</span>
        <MilestoneAccess />
      </div>
      <div className="timeline-track" ref={track}>
        <DateStrip width={stripWidth(grid)} zoom={zoom}>
          <Ticks ticks={ticks} zoom={zoom} step={step} startResize={startResize} />
          <MilestonePins />
        </DateStrip>
      </div>
    </div>
  )
})
