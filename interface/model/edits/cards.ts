import { addDays, daysBetween } from '../dates'
import { boardGrid, type BoardGrid } from '../geometry'
import { laneAt, type PhaseLane } from '../lanes'
import { boardInset, minCardY } from '../limits'
import type { Rect } from '../rect'
import type { Project, Task } from '../schema'
import { settleCards, stackMembers, stackSortKey } from '../stacks'

export const snapStep = 16

/** The room a card leaves free at either side of its days. */
export const cardGap = 2 * boardInset

type Corner = Pick<Rect, 'x' | 'y'>

/** A card let go with its top-left corner at (x, y) on the board. */
export interface DroppedCard extends Corner {
  id: string
}

/** The dragged card and the card whose stack it joins when let go. */
export interface StackDropTarget {
  source: string
  target: string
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

function widenEnd(project: Project, task: Task): void {
  if (task.deadline > project.end) project.end = task.deadline
}

/**
 * Stores dropped cards into the project in place, then settles every dropped card; returns the ids moved.
 * Locked cards and cards over locked, collapsed or missing lanes stay as they are.
 */
export function dropCards(
  project: Project,
  lanes: readonly PhaseLane[],
  cards: readonly DroppedCard[],
  stackTarget: StackDropTarget | null,
): string[] {
  const grid = boardGrid(project)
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
  // Every card of the drop settles its lane, also one that could not move.
  settleCards(project, cards.map((card) => card.id))
  return moved
}

/**
 * Stores a closed stack dropped with its top-left corner at `corner`: same start and phase for every card,
 * each keeping its duration and its offset below the stack's top. False when the lane refuses it.
 */
export function dropStack(project: Project, lanes: readonly PhaseLane[], ids: readonly string[], corner: Corner): boolean {
  const top = Math.max(minCardY, corner.y)
  const left = Math.max(boardInset, corner.x)
  const lane = laneAt(lanes, top) ?? lanes[lanes.length - 1]
  if (!lane || !phaseOpen(project, lane.id)) return false
  const wanted = new Set(ids)
  const tasks = project.tasks.filter((task) => wanted.has(task.id))
  if (tasks.length === 0) return true
  const topY = Math.min(...tasks.map((task) => task.y))
  const longest = Math.max(...tasks.map((task) => daysBetween(task.start, task.deadline)))
  const start = dropStart(boardGrid(project), project, left, longest)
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

/** Whole days a card of this width covers; never less than one. */
export function daysForWidth(width: number, dayWidth: number): number {
  return Math.max(1, Math.round((width + cardGap) / dayWidth))
}

export interface CardSpan {
  start: string
  deadline: string
}

/**
 * The whole-day span a card drawn at `rect` stands for. The start never falls after the last
 * visible day, so a period ending on a hidden weekend still holds it. Null without visible days.
 */
export function spanForRect(project: Project, rect: Pick<Rect, 'x' | 'width'>): CardSpan | null {
  const grid = boardGrid(project)
  const days = grid.days
  if (days.length === 0) return null
  const last = days[days.length - 1]
  const start = grid.xToDate(Math.min(rect.x, grid.dateToX(last)))
  const column = days.indexOf(start)
  const deadline = days[Math.min(column + daysForWidth(rect.width, grid.dayWidth) - 1, days.length - 1)]
  return { start, deadline }
}

/** Stores a stretched or resized card drawn at `rect`, its lane's top at `laneTop`, and settles it. */
export function resizeCard(project: Project, taskId: string, rect: Rect, laneTop: number): void {
  const task = project.tasks.find((candidate) => candidate.id === taskId)
  if (!task) return
  const span = spanForRect(project, rect)
  if (!span) return
  task.start = span.start
  task.deadline = span.deadline
  task.width = boardGrid(project).cardWidth(span)
  task.height = rect.height
  task.xOffset = 0
  task.y = Math.max(minCardY, rect.y - laneTop)
  settleCards(project, [task.id])
}
