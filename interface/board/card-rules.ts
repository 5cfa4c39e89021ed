import { boardGrid, type BoardGrid } from '../model/geometry'
import { boardInset, maxTaskWidth, minCardY } from '../model/limits'
import type { Rect } from '../model/rect'
import type { Project, Task, TaskStatus } from '../model/schema'
import { settleCards } from '../model/stacks'

export const settleMs = 460

const cardGap = 2 * boardInset

/** The status text of a card, first match wins. */
export function statusText(status: TaskStatus, blocked: boolean): string {
  if (status === 'completed') return 'Afsluttet'
  if (blocked || status === 'blocked') return 'Afventer'
  if (status === 'progress') return 'I gang'
  if (status === 'delayed') return 'Forsinket'
  return 'Planlagt'
}

export function daysText(days: number): string {
  return `${days} ${days === 1 ? 'dag' : 'dage'}`
}

/** Whole days a card of this width covers; never less than one. */
export function daysForWidth(width: number, dayWidth: number): number {
  return Math.max(1, Math.round((width + cardGap) / dayWidth))
}

/** Days the card covers now, as drawn from its dates. */
export function currentDays(project: Project, task: Pick<Task, 'start' | 'deadline'>): number {
  const grid = boardGrid(project)
  return Math.round((grid.cardWidth(task) + cardGap) / grid.dayWidth)
}

/** Visible days of the project on or after the given day. */
export function roomFrom(project: Project, start: string): number {
  return boardGrid(project).daysFrom(start)
}

/** The widest the card may be stretched to: up to the project's last visible day. */
export function longestStretch(project: Project | undefined, task: Pick<Task, 'start'>): number {
  if (!project) return maxTaskWidth
  return stretchLimit(boardGrid(project), task.start)
}

/** `longestStretch` on a grid already built: one search of the sorted days, for every card of a board. */
export function stretchLimit(grid: Pick<BoardGrid, 'daysFrom' | 'dayWidth'>, start: string): number {
  return Math.max(grid.dayWidth - cardGap, grid.daysFrom(start) * grid.dayWidth - cardGap)
}

/** The number of days an arrow key on the stretch grip asks for, or null when nothing changes. */
export function keyboardStretchDays(project: Project, task: Pick<Task, 'start' | 'deadline'>, key: 'ArrowLeft' | 'ArrowRight'): number | null {
  const current = currentDays(project, task)
  const next = Math.max(1, Math.min(roomFrom(project, task.start), current + (key === 'ArrowLeft' ? -1 : 1)))
  return next === current ? null : next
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

/** Writes a stretched or resized card into the project (a draft inside one store change). */
export function commitCardSize(project: Project, taskId: string, rect: Rect, phaseY: number): void {
  const task = project.tasks.find((candidate) => candidate.id === taskId)
  if (!task) return
  const span = spanForRect(project, rect)
  if (!span) return
  task.start = span.start
  task.deadline = span.deadline
  task.width = boardGrid(project).cardWidth(span)
  task.height = rect.height
  task.xOffset = 0
  task.y = Math.max(minCardY, rect.y - phaseY)
  settleCards(project, [task.id])
}

/** The card before which "Flyt ned" places the row at `index`: two places down, or none (the end). */
export function moveDownTarget(stack: readonly Pick<Task, 'id'>[], index: number): string | null {
  return stack[index + 2]?.id ?? null
}
