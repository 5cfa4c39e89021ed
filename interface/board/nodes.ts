import { Position } from '@xyflow/react'
import { taskColor } from '../model/colors'
import { boardGrid, type BoardGrid } from '../model/geometry'
import type { PhaseLane } from '../model/lanes'
import { blockedTasks, visibleTasks, type TaskFilter } from '../model/rules'
import type { Project } from '../model/schema'
import { stackGroupKey, type CardLayout } from '../model/stacks'
import { stretchLimit } from './card-rules'
import { milestoneAnchorX } from './header-geometry'
import type { CanvasSize, LaneFlowNode, TaskFlowNode, TaskNodeData } from './types'
import { laneWidth } from './working-copy'

export const laneIdPrefix = 'lane-'
export const laneZIndex = -1
export const cardZIndex = 10

/** Size of the connection handles that stand centred on a card's left and right edges. */
export const handleSize = 24

// Known handle places let the canvas draw edges and skip cards outside the view without mounting every card first.
export function cardHandles(width: number, height: number): NonNullable<TaskFlowNode['handles']> {
  const half = handleSize / 2
  return [
    { type: 'target', position: Position.Left, x: -half, y: height / 2 - half, width: handleSize, height: handleSize },
    { type: 'source', position: Position.Right, x: width - half, y: height / 2 - half, width: handleSize, height: handleSize },
  ]
}

export interface NodeInputs {
  /** The preview project: everything drawn comes from it. */
  project: Project
  lanes: readonly PhaseLane[]
  layouts: ReadonlyMap<string, CardLayout>
  expandedStacks: ReadonlySet<string>
  filter: TaskFilter
  query: string
  chain: boolean
  chainIds: ReadonlySet<string>
  selected: readonly string[]
  canvas: CanvasSize
  toggleStack: (group: string) => void
  rebuild: () => void
}

// One toggle per stack group and board, so that a rebuilt card's data can equal its previous data.
const toggles = new WeakMap<(group: string) => void, Map<string, () => void>>()

function stackToggle(toggleStack: (group: string) => void, group: string): () => void {
  let byGroup = toggles.get(toggleStack)
  if (!byGroup) toggles.set(toggleStack, (byGroup = new Map()))
  let toggle = byGroup.get(group)
  if (!toggle) byGroup.set(group, (toggle = () => toggleStack(group)))
  return toggle
}

export function buildLaneNodes(project: Project, lanes: readonly PhaseLane[], canvas: CanvasSize, grid: BoardGrid = boardGrid(project)): LaneFlowNode[] {
  const width = laneWidth(project, grid)
  const milestones = project.milestones.map((milestone) => ({ x: milestoneAnchorX(grid, milestone.date), color: milestone.color }))
  return lanes.map((lane) => ({
    id: laneIdPrefix + lane.id,
    type: 'lane',
    position: { x: 0, y: lane.y },
    data: { color: lane.color, collapsed: lane.collapsed, dayWidth: grid.dayWidth, milestones },
    width,
    height: lane.h,
    style: { width, height: lane.h },
    // The size the node is drawn in, so its first measurement changes nothing and the board need not render again.
    measured: { width, height: lane.h },
    extent: [
      [0, 0],
      [canvas.width, canvas.height],
    ],
    handles: [],
    selectable: false,
    draggable: false,
    connectable: false,
    zIndex: laneZIndex,
  }))
}

/** Whether a filtered task's card is on the canvas: chain mode and an open lane. */
function inOpenLane(input: NodeInputs, laneOf: ReadonlyMap<string, PhaseLane>, task: Project['tasks'][number]): boolean {
  if (input.chain && !input.chainIds.has(task.id)) return false
  return !laneOf.get(task.phaseId)?.collapsed
}

export function buildCardNodes(input: NodeInputs, grid: BoardGrid = boardGrid(input.project)): TaskFlowNode[] {
  const { project, layouts, expandedStacks } = input
  const laneOf = new Map(input.lanes.map((lane) => [lane.id, lane]))
  const phaseOf = new Map(project.phases.map((phase) => [phase.id, phase]))
  const selected = new Set(input.selected)
  const blocked = blockedTasks(project)
  // Stacks (phase and start) that hold a locked card, detached or not.
  const lockedStacks = new Set<string>()
  for (const task of project.tasks) if (task.locked) lockedStacks.add(stackGroupKey({ ...task, stackDetached: false }))

  const nodes: TaskFlowNode[] = []
  for (const task of visibleTasks(project, input.filter, input.query, blocked)) {
    if (!inOpenLane(input, laneOf, task)) continue
    const layout = layouts.get(task.id)
    if (!layout) continue
    const laneY = laneOf.get(task.phaseId)?.y ?? 0
    const phaseLocked = phaseOf.get(task.phaseId)?.locked ?? false
    const closedStack = layout.groupSize > 1 && !expandedStacks.has(layout.group)
    const width = grid.cardWidth(task)
    const group = layout.group
    nodes.push({
      id: task.id,
      type: 'task',
      position: { x: grid.dateToX(task.start) + layout.xOffset, y: laneY + layout.y },
      data: {
        task,
        phaseY: laneY,
        blocked: blocked.has(task.id),
        phaseLocked,
        compact: layout.compact,
        stackMember: layout.groupSize > 1,
        stackCount: layout.count,
        expanded: expandedStacks.has(group),
        toggleStack: stackToggle(input.toggleStack, group),
        dayWidth: grid.dayWidth,
        maxWidth: stretchLimit(grid, task.start),
        colorLight: taskColor(project, task),
        colorDark: taskColor(project, task, 'dark'),
        rebuild: input.rebuild,
      },
      width,
      height: layout.height,
      style: { width, height: layout.height },
      measured: { width, height: layout.height },
      handles: cardHandles(width, layout.height),
      selected: selected.has(task.id),
      draggable: !(task.locked || phaseLocked || (closedStack && lockedStacks.has(stackGroupKey({ ...task, stackDetached: false })))),
      zIndex: cardZIndex,
    })
  }
  return nodes
}

function sameData(a: TaskNodeData, b: TaskNodeData): boolean {
  for (const key in a) if (a[key as keyof TaskNodeData] !== b[key as keyof TaskNodeData]) return false
  return true
}

/**
 * The cards with the data of `previous` wherever nothing in it changed: a memoised card whose data object
 * stays the same does not render again when the working copy is rebuilt (after a selection change, say).
 */
export function keepCardData(previous: ReadonlyMap<string, TaskNodeData>, cards: TaskFlowNode[]): TaskFlowNode[] {
  return cards.map((card) => {
    const kept = previous.get(card.id)
    return kept && kept !== card.data && sameData(kept, card.data) ? { ...card, data: kept } : card
  })
}

