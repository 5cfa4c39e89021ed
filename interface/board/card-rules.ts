import { cardGap } from '../model/edits/cards'
import { boardGrid, type BoardGrid } from '../model/geometry'
import { maxTaskWidth } from '../model/limits'
import type { Project, Task, TaskStatus } from '../model/schema'

export const settleMs = 460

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

/** The card before which "Flyt ned" places the row at `index`: two places down, or none (the end). */
export function moveDownTarget(stack: readonly Pick<Task, 'id'>[], index: number): string | null {
  return stack[index + 2]?.id ?? null
}
