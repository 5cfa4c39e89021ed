import { useRef, useState, type PointerEvent as ReactPointerEvent } from 'react'
import { useStore } from '@xyflow/react'
import { motion } from 'motion/react'
import { Diamond, Flag, LockKeyhole, Star } from 'lucide-react'
import { springPress, useMotionOff } from '../kit/motion'
import { dataColor } from '../model/colors'
import { milestoneTypeLabels, type Milestone } from '../model/schema'
import { appStore } from '../state/store'
import { useBoard } from './board-context'
import {
  milestoneAnchorX,
  pinDragPoint,
  pinDragThreshold,
  pinBadge,
  pinRowOffsets,
  pinShift,
  pinTitle,
  pinTransform,
  type PinDragPoint,
} from './header-geometry'
import { useWindowDrag } from './window-drag'
import './board-frame.css'

export { milestoneAnchorX }

const instant = { duration: 0 } as const

// The colour reaches the icon through `color` and currentColor: an SVG paint would take a url as well.
function MilestoneIconMark({ milestone }: { milestone: Milestone }) {
  const style = { color: dataColor(milestone.color) }
  if (milestone.icon === 'flag') return <Flag size={14} style={style} />
  if (milestone.icon === 'star') return <Star size={14} style={style} />
  return <Diamond size={14} style={style} fill="currentColor" />
}

/** The header corner's way into the milestones dialog. */
export function MilestoneAccess() {
  const { previewProject, onMilestone } = useBoard()
  return (
    <button type="button" className="milestone-access" aria-label={`Vis milepæle: ${previewProject.milestones.length}`} title="Vis eller tilføj milepæle" onClick={() => onMilestone()}>
      <Flag size={13} />
      {previewProject.milestones.length}
    </button>
  )
}

/** Each pin's laid-out width by milestone id, followed as its name, type or font changes. */
function usePinWidths(): [ReadonlyMap<string, number>, (id: string) => (element: HTMLElement | null) => void] {
  const [widths, setWidths] = useState<ReadonlyMap<string, number>>(() => new Map())
  const refs = useRef(new Map<string, (element: HTMLElement | null) => void>())
  const observers = useRef(new Map<string, ResizeObserver>())
  const refFor = (id: string) => {
    let ref = refs.current.get(id)
    if (!ref) {
      ref = (element) => {
        observers.current.get(id)?.disconnect()
        observers.current.delete(id)
        if (!element || typeof ResizeObserver === 'undefined') return
        const observer = new ResizeObserver(() => {
          const width = element.offsetWidth
          setWidths((current) => (current.get(id) === width ? current : new Map(current).set(id, width)))
        })
        observer.observe(element)
        observers.current.set(id, observer)
      }
      refs.current.set(id, ref)
    }
    return ref
  }
  return [widths, refFor]
}

/** The project's milestones on the header strip; dragged sideways to another day of the period. */
export function MilestonePins() {
  const { previewProject, grid, previews, setPreviews, onMilestone } = useBoard()
  const viewportX = useStore((state) => state.transform[0])
  const zoom = useStore((state) => state.transform[2])
  const paneWidth = useStore((state) => state.width)
  const motionOff = useMotionOff()
  const drag = useWindowDrag()
  // Set by a written drag, so the click the browser fires after that release opens nothing.
  const swallowClick = useRef(false)
  const [widths, widthRef] = usePinWidths()

  const clearPreview = () => setPreviews((current) => (current.milestone === null ? current : { ...current, milestone: null }))

  const startDrag = (event: ReactPointerEvent, milestone: Milestone) => {
    if (event.button !== 0) return
    swallowClick.current = false
    if (milestone.locked) return
    event.preventDefault()
    event.stopPropagation()
    const x0 = event.clientX
    const z = zoom
    const from = milestone.date
    const pressGrid = grid
    const period = { start: previewProject.start, end: previewProject.end }
    let moved = false
    let point: PinDragPoint | null = null
    const follow = (x: number) => {
      if (Math.abs(x - x0) > pinDragThreshold) moved = true
      if (!moved) return
      const next = pinDragPoint(pressGrid, period, from, x - x0, z)
      point = next
      setPreviews((current) => ({ ...current, milestone: { id: milestone.id, date: next.date, x: next.x } }))
    }
    drag({
      move: (moveEvent) => follow(moveEvent.clientX),
      up: (upEvent) => {
        follow(upEvent.clientX)
        clearPreview()
        if (!moved || point === null) return
        swallowClick.current = true
        const date = point.date
        appStore.getState().moveMilestone(milestone.id, date)
      },
      cancel: clearPreview,
    })
  }

  const open = () => {
    if (swallowClick.current) {
      swallowClick.current = false
      return
    }
    onMilestone()
  }

  // The dragged pin follows the pointer alone; the others of its day close up behind it.
  const resting = previewProject.milestones.filter((milestone) => previews.milestone?.id !== milestone.id)
  const offsets = pinRowOffsets(
    resting.map((milestone) => ({ id: milestone.id, left: milestoneAnchorX(grid, milestone.date), width: widths.get(milestone.id) ?? 0 })),
  )

  return previewProject.milestones.map((milestone) => {
    const dragging = previews.milestone?.id === milestone.id
    const left = dragging && previews.milestone ? previews.milestone.x : milestoneAnchorX(grid, milestone.date)
    const typeLabel = milestone.type ? milestoneTypeLabels[milestone.type] : null
    // A type that only repeats the name is neither shown nor read a second time; the title still gives it.
    const badge = pinBadge(milestone.name, typeLabel)
    return (
      <motion.button
        key={milestone.id}
        ref={widthRef(milestone.id)}
        type="button"
        className={milestone.locked ? 'milestone-pin is-locked' : 'milestone-pin'}
        aria-label={badge ? `Milepæl ${milestone.name} ${badge}` : `Milepæl ${milestone.name}`}
        data-dragging={dragging}
        title={pinTitle(milestone.name, typeLabel, milestone.date)}
        initial={false}
        animate={{ left }}
        transition={dragging || motionOff ? instant : springPress}
        style={{
          borderColor: dataColor(milestone.color),
          backgroundColor: `color-mix(in srgb,${dataColor(milestone.color)} 18%,var(--popover))`,
          transform: pinTransform(zoom, pinShift(viewportX, left, zoom, paneWidth), offsets.get(milestone.id) ?? 0),
          transformOrigin: 'left center',
        }}
        onPointerDown={(event) => startDrag(event, milestone)}
        onClick={open}
      >
        <MilestoneIconMark milestone={milestone} />
        <span>{milestone.name}</span>{' '}
        {badge && <small className="milestone-type-badge">{badge}</small>}
        {milestone.locked && <LockKeyhole size={11} />}
      </motion.button>
    )
  })
}
