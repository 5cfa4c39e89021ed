import { memo, useRef, type DragEvent, type MutableRefObject, type PointerEvent as ReactPointerEvent, type ReactNode } from 'react'
import { useStore, useStoreApi } from '@xyflow/react'
import { ChevronDown, ChevronRight, LockKeyhole } from 'lucide-react'
import { cn } from '../kit/cn'
import { CreateMenu } from '../kit/create-menu'
import { Progress } from '../kit/progress'
import { dataColor } from '../model/colors'
import type { PhaseLane } from '../model/lanes'
import { appStore } from '../state/store'
import { useBoard } from './board-context'
import { useFrozenBand } from './frozen-band'
import { addedTaskY, addTaskDay, draggedPhaseHeight, phaseCounts, phaseDragType, storedPhaseHeight } from './phase-column'
import { useWindowDrag } from './window-drag'
import './board-frame.css'

interface LabelProps {
  lane: PhaseLane
  position: number
  zoom: number
  /** Set while a height handle is pressed, so the press does not also start dragging the label. */
  resizing: MutableRefObject<boolean>
  startResize: (event: ReactPointerEvent, lane: PhaseLane) => void
}

function PhaseLabel({ lane, position, zoom, resizing, startResize }: LabelProps) {
  const { previewProject, grid, onPhase } = useBoard()
  const flow = useStoreApi()
  const color = dataColor(lane.color)
  const counts = phaseCounts(previewProject, lane.id)
  const open = !lane.collapsed

  const toggle = () => appStore.getState().togglePhaseCollapsed(lane.id)

  const addTask = () => {
    const [x, , z] = flow.getState().transform
    appStore.getState().addTask(lane.id, addTaskDay(grid, previewProject.end, x, z), addedTaskY)
  }

  const onDragStart = (event: DragEvent) => {
    if (lane.locked || resizing.current) {
      event.preventDefault()
      return
    }
    event.dataTransfer.setData(phaseDragType, lane.id)
    event.dataTransfer.effectAllowed = 'move'
  }

  const onDrop = (event: DragEvent) => {
    event.preventDefault()
    const id = event.dataTransfer.getData(phaseDragType)
    if (!id) return
    appStore.getState().reorderPhases(id, position)
  }

  return (
    <div
      className={cn('phase-label', lane.collapsed && 'is-collapsed')}
      style={{
        height: lane.h,
        backgroundColor: `color-mix(in srgb, ${color} 16%, var(--background))`,
        borderLeft: `3px solid ${color}`,
      }}
      draggable={!lane.locked}
      onDragStart={onDragStart}
      onDragOver={(event) => event.preventDefault()}
      onDrop={onDrop}
    >
      <div className="phase-content" style={{ transform: `scaleY(${1 / zoom})` }}>
        <div className="phase-title">
          <button type="button" aria-label={lane.collapsed ? 'Fold ud' : 'Fold sammen'} onClick={toggle}>
            {lane.collapsed ? <ChevronRight size={14} /> : <ChevronDown size={14} />}
          </button>
          <span className="phase-color" style={{ backgroundColor: color }} />
          <button type="button" className="phase-name" title={lane.name} onClick={() => onPhase(lane.id)}>
            {lane.name}
          </button>
          {lane.locked && <LockKeyhole size={11} />}
        </div>
        {open && (
          <>
            <div className="phase-sub">
              <span>
                {counts.completed} / {counts.total} afsluttet{' '}
              </span>
              <b>{counts.percent}%</b>
            </div>
            <Progress className="phase-progress" value={counts.percent} aria-label={`Fremdrift ${lane.name}`} />
            <CreateMenu
              className="phase-add"
              label="Tilføj opgave"
              items={[{ label: lane.name, color, description: 'Opgaven arver fasens farve', onSelect: addTask }]}
            />
          </>
        )}
      </div>
      {open && !lane.locked && (
        <button
          type="button"
          className="phase-resize-handle"
          draggable={false}
          aria-label={`Træk højden af ${lane.name}`}
          title="Træk for at ændre fasehøjden"
          onPointerDown={(event) => startResize(event, lane)}
          onMouseDown={(event) => event.preventDefault()}
        />
      )}
    </div>
  )
}

// Only this box follows a pan; the labels inside it keep their flow heights.
function PhaseStack({ zoom, children }: { zoom: number; children: ReactNode }) {
  const viewportY = useStore((state) => state.transform[1])
  return (
    <div className="phase-stack" style={{ transform: `translateY(${viewportY}px) scaleY(${zoom})` }}>
      {children}
    </div>
  )
}

/** The frozen column of phase labels beside the canvas, following it up and down. */
export const PhaseColumn = memo(function PhaseColumn() {
  const { displayLanes, layouts, setPreviews } = useBoard()
  const zoom = useStore((state) => state.transform[2])
  // The layouts at the moment of the release, not those of the press.
  const latestLayouts = useRef(layouts)
  latestLayouts.current = layouts
  const drag = useWindowDrag()
  const resizing = useRef(false)
  const column = useRef<HTMLDivElement>(null)
  useFrozenBand(column, 'y')

  const clearPreviews = () =>
    setPreviews((current) => (current.dayWidth === null && current.phaseHeight === null ? current : { ...current, dayWidth: null, phaseHeight: null }))

  const startResize = (event: ReactPointerEvent, lane: PhaseLane) => {
    event.preventDefault()
    event.stopPropagation()
    resizing.current = true
    const y0 = event.clientY
    const h0 = lane.h
    const z = zoom
    const heightAt = (y: number) => draggedPhaseHeight(h0, y - y0, z)
    const end = () => {
      resizing.current = false
      clearPreviews()
    }
    drag({
      move: (moveEvent) => {
        const height = heightAt(moveEvent.clientY)
        setPreviews((current) =>
          current.phaseHeight?.id === lane.id && current.phaseHeight.height === height ? current : { ...current, phaseHeight: { id: lane.id, height } },
        )
      },
      up: (upEvent) => {
        const height = heightAt(upEvent.clientY)
        const stored = storedPhaseHeight(appStore.getState().currentProject() ?? { tasks: [] }, lane.id, height, latestLayouts.current)
        appStore.getState().setPhaseHeight(lane.id, stored)
        end()
      },
      cancel: end,
    })
  }

  return (
    <div className="phase-frozen" ref={column}>
      <PhaseStack zoom={zoom}>
        {displayLanes.map((lane, position) => (
          <PhaseLabel key={lane.id} lane={lane} position={position} zoom={zoom} resizing={resizing} startResize={startResize} />
        ))}
      </PhaseStack>
    </div>
  )
})

/** The corner menu that starts a new phase. */
export const NewPhaseMenu = memo(function NewPhaseMenu() {
  const { onPhase } = useBoard()
  return (
    <CreateMenu
      className="new-phase"
      label="Ny fase"
      items={[{ label: 'Opret ny fase', description: 'Navn, farve og plads til næste skridt', onSelect: () => onPhase() }]}
    />
  )
})
