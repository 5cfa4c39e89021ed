import { addDays, daysBetween } from '../model/dates'
import type { BoardGrid } from '../model/geometry'
import type { PhaseLane } from '../model/lanes'
import { boardInset, minCardY } from '../model/limits'
import { overlaps, type Rect } from '../model/rect'
import type { Project, Task } from '../model/schema'
import { stackMembers, stackSortKey } from '../model/stacks'
import type { CanvasSize } from './types'
import { laneAt } from './working-copy'

export const snapStep = 16
export const minDoubleClickY = 24
// A double-click never adds a card whose top lies lower than this above the lane's bottom.
export const doubleClickRoom = 180
export const clickGuardMs = 220
export const stackEdgeRoom = 20
export const fallbackCardHeight = 160
export const wholeStackRefused = 'Stakken kan ikke flyttes til en låst eller lukket fase'
export const unlockStackMessage = 'Lås kortene op for at flytte hele stakken'

export interface Point {
  x: number
  y: number
}


/** A card's stored y from its offset below the lane top. */
export function dropY(offset: number, snap: boolean): number {
  return Math.max(minCardY, snap ? Math.round(offset / snapStep) * snapStep : offset)
}

/** The latest start that keeps a card of `days` calendar days inside the period: a visible day, else the project start. */
export function latestStart(grid: BoardGrid, project: Pick<Project, 'start' | 'end'>, days: number): string {
  const limit = addDays(project.end, -days)
  for (let i = grid.days.length - 1; i >= 0; i--) if (grid.days[i] <= limit) return grid.days[i]
  return project.start
}

/** The start day of a card dropped with its left edge at x, kept inside the period. */
export function dropStart(grid: BoardGrid, project: Pick<Project, 'start' | 'end'>, x: number, days: number): string {
  const start = grid.xToDate(x)
  const latest = latestStart(grid, project, days)
  return latest < start ? latest : start
}

/** The lane a card with its top edge at y lands in: the lane holding y, else the first above and the last below. */
export function dropLane(lanes: readonly PhaseLane[], y: number): PhaseLane | undefined {
  return laneAt(lanes, y) ?? (y < 0 ? lanes[0] : lanes[lanes.length - 1])
}

/** The y at which a double-click at flow y in the lane adds a task. */
export function doubleClickY(lane: Pick<PhaseLane, 'y' | 'h'>, y: number): number {
  return Math.max(minDoubleClickY, Math.min(lane.h - doubleClickRoom, y - lane.y))
}

/** Whether a card may move into this phase: it exists, is open and unlocked. */
export function phaseOpen(project: Project, phaseId: string): boolean {
  const phase = project.phases.find((candidate) => candidate.id === phaseId)
  return !!phase && !phase.locked && !phase.collapsed
}

/** Whether a dragged card may join the stack of `target`. */
export function canJoinStack(project: Project, target: Task | undefined): target is Task {
  return !!target && !target.stackDetached && !target.locked && phaseOpen(project, target.phaseId)
}

/** The stack order that puts a card behind every other attached card of the target's phase and start. */
export function nextStackOrder(project: Project, target: Task, movingId: string): number {
  let max = -Infinity
  for (const task of stackMembers(project, target)) if (task.id !== movingId) max = Math.max(max, stackSortKey(task))
  // An offset y with snapping off is fractional; the stored order must be a whole number.
  return Math.max(0, Math.floor(max) + 1)
}

/** The slice of a canvas node that the drag rules read. */
export interface DragNode {
  id: string
  type?: string
  position: Point
  measured?: { width?: number; height?: number }
}

function nodeRect(node: DragNode, dayWidth: number): Rect {
  return { ...node.position, width: node.measured?.width || dayWidth, height: node.measured?.height || fallbackCardHeight }
}

/** The first card under the grabbed one that it would stack with, when stacking is on. */
export function findStackTarget(project: Project, nodes: readonly DragNode[], grabbed: DragNode, dayWidth: number): string | null {
  if (!project.board.stackCards) return null
  const tasks = new Map(project.tasks.map((task) => [task.id, task]))
  const source = tasks.get(grabbed.id)
  if (!source || source.stackDetached) return null
  const rect = nodeRect(grabbed, dayWidth)
  for (const node of nodes) {
    if (node.type !== 'task' || node.id === grabbed.id) continue
    if (canJoinStack(project, tasks.get(node.id)) && overlaps(rect, nodeRect(node, dayWidth))) return node.id
  }
  return null
}

export interface StackCard {
  id: string
  /** Its position when the drag started. */
  start: Point
  width: number
  /** Its drawn height, 0 when unknown. */
  height: number
}

/** The offset of a dragged stack: the grabbed card's move, kept inside the node extent as one block. */
export function stackDelta(cards: readonly StackCard[], moved: Point, canvas: CanvasSize): Point {
  let left = Infinity
  let top = Infinity
  let right = -Infinity
  let bottom = -Infinity
  for (const card of cards) {
    left = Math.min(left, card.start.x)
    top = Math.min(top, card.start.y)
    right = Math.max(right, card.start.x + card.width)
    bottom = Math.max(bottom, card.start.y + card.height)
  }
  return {
    x: Math.min(canvas.width - stackEdgeRoom - right, Math.max(boardInset - left, moved.x)),
    y: Math.min(canvas.height - stackEdgeRoom - bottom, Math.max(minCardY - top, moved.y)),
  }
}

function widenEnd(project: Project, task: Task): void {
  if (task.deadline > project.end) project.end = task.deadline
}

export interface StackDropTarget {
  source: string
  target: string
}

/**
 * Stores dropped cards (ids with their top-left corners at the drop) into the project in place; returns the ids moved.
 * Locked cards and cards over locked, collapsed or missing lanes stay as they are.
 */
export function dropCards(
  project: Project,
  grid: BoardGrid,
  lanes: readonly PhaseLane[],
  cards: readonly (Point & { id: string })[],
  stackTarget: StackDropTarget | null,
): string[] {
  const moved: string[] = []
  for (const card of cards) {
    const task = project.tasks.find((candidate) => candidate.id === card.id)
    if (!task || task.locked) continue
    const lane = dropLane(lanes, card.y)
    if (!lane || !phaseOpen(project, lane.id)) continue
    const days = daysBetween(task.start, task.deadline)
    task.phaseId = lane.id
    task.xOffset = 0
    task.start = dropStart(grid, project, card.x, days)
    task.deadline = addDays(task.start, days)
    task.y = dropY(card.y - lane.y, project.board.snap)
    const target = stackTarget?.source === task.id ? project.tasks.find((candidate) => candidate.id === stackTarget.target) : undefined
    if (!task.stackDetached && target && target !== task && canJoinStack(project, target)) {
      task.phaseId = target.phaseId
      task.start = target.start
      task.deadline = addDays(target.start, days)
      task.y = target.y
      task.stackOrder = nextStackOrder(project, target, task.id)
    }
    widenEnd(project, task)
    moved.push(task.id)
  }
  return moved
}

/**
 * Stores a closed stack dropped with its top-left corner at (left, top): same start and phase for every card,
 * each keeping its duration and its offset below the stack's top. False when the lane refuses it.
 */
export function dropStack(project: Project, grid: BoardGrid, lanes: readonly PhaseLane[], ids: readonly string[], corner: Point): boolean {
  const top = Math.max(minCardY, corner.y)
  const left = Math.max(boardInset, corner.x)
  const lane = laneAt(lanes, top) ?? lanes[lanes.length - 1]
  if (!lane || !phaseOpen(project, lane.id)) return false
  const wanted = new Set(ids)
  const tasks = project.tasks.filter((task) => wanted.has(task.id))
  if (tasks.length === 0) return true
  const topY = Math.min(...tasks.map((task) => task.y))
  const longest = Math.max(...tasks.map((task) => daysBetween(task.start, task.deadline)))
  const start = dropStart(grid, project, left, longest)
  for (const task of tasks) {
    const days = daysBetween(task.start, task.deadline)
    task.y = Math.max(minCardY, top - lane.y + task.y - topY)
    task.phaseId = lane.id
    task.start = start
    task.deadline = addDays(start, days)
    task.xOffset = 0
    widenEnd(project, task)
  }
  return true
}
