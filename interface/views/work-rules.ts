import { listWindow, type ListWindow } from '../kit/list-window'
import { danishCollation } from '../model/collation'
import type { Task, TaskPriority, TaskStatus, WorkSort } from '../model/schema'

/** The drag data type a work card carries: one task id. */
export const workTaskType = 'vestrand-work-task'

export type WorkColumnStatus = 'todo' | 'progress' | 'completed'

export const workColumnOrder: readonly WorkColumnStatus[] = ['todo', 'progress', 'completed']

export const workColumnLabels: Readonly<Record<WorkColumnStatus, string>> = {
  todo: 'Planlagt',
  progress: 'I gang',
  completed: 'Afsluttet',
}

const priorityWeight: Readonly<Record<TaskPriority, number>> = { high: 2, normal: 1, low: 0 }


function byDate(a: Task, b: Task): number {
  if (a.start !== b.start) return a.start < b.start ? -1 : 1
  if (a.deadline !== b.deadline) return a.deadline < b.deadline ? -1 : 1
  return 0
}

function byPriority(a: Task, b: Task): number {
  return priorityWeight[b.priority] - priorityWeight[a.priority]
}

/** The shown order of the work board: the chosen order first, the other as tie-break, then the title. */
export function sortWorkTasks(tasks: readonly Task[], workSort: WorkSort): Task[] {
  const [first, second] = workSort === 'priority' ? [byPriority, byDate] : [byDate, byPriority]
  return [...tasks].sort((a, b) => first(a, b) || second(a, b) || danishCollation().compare(a.title, b.title))
}

/** The column a task's card stands in: blocked and delayed tasks are still planned. */
export function workColumnOf(status: TaskStatus): WorkColumnStatus {
  return status === 'progress' || status === 'completed' ? status : 'todo'
}

/** `position` is the card's place among its column's cards, from 1, placeholders not counted. */
export type WorkItem = { kind: 'card'; task: Task; position: number } | { kind: 'placeholder'; task: Task }

export interface WorkColumn {
  status: WorkColumnStatus
  items: WorkItem[]
  cards: number
  placeholders: number
}

/** Splits sorted tasks into the three columns; a moved task's placeholder keeps its sorted place in "Planlagt". */
export function workColumns(sorted: readonly Task[]): WorkColumn[] {
  const columns = workColumnOrder.map((status): WorkColumn => ({ status, items: [], cards: 0, placeholders: 0 }))
  const [planned] = columns
  for (const task of sorted) {
    const column = columns[workColumnOrder.indexOf(workColumnOf(task.status))]
    column.cards += 1
    column.items.push({ kind: 'card', task, position: column.cards })
    if (column !== planned && task.plannedPlaceholder) {
      planned.items.push({ kind: 'placeholder', task })
      planned.placeholders += 1
    }
  }
  return columns
}

/** A move leaves a placeholder only when a planned task goes to "I gang" or "Afsluttet". */
export function leavesPlaceholder(status: TaskStatus, target: WorkColumnStatus): boolean {
  return workColumnOf(status) === 'todo' && target !== 'todo'
}

/** The column a keyboard move by Alt+arrow leads to from a task's status; none past either end. */
export function columnBeside(status: TaskStatus, key: string): WorkColumnStatus | null {
  const step = key === 'ArrowLeft' ? -1 : key === 'ArrowRight' ? 1 : 0
  if (step === 0) return null
  return workColumnOrder[workColumnOrder.indexOf(workColumnOf(status)) + step] ?? null
}

export const fallbackPlaceholderHeight = 166
const placeholderLimits = [50, 1000] as const

/** The placeholder height for a card measured in whole CSS px; clamped so the store never refuses the move for it. */
export function placeholderHeight(measured: number | null | undefined): number {
  if (!measured || !Number.isFinite(measured)) return fallbackPlaceholderHeight
  return Math.min(placeholderLimits[1], Math.max(placeholderLimits[0], Math.round(measured)))
}

/** The key of an item's measured height: a task's card and its placeholder are measured apart. */
export const workItemKey = (kind: WorkItem['kind'], id: string) => `${kind}:${id}`

/**
 * Where each item of a column starts, the last entry where the items end: the measured height (margin included) where
 * known, else a placeholder's own height and `gap`, else `cardEstimate`.
 */
export function workItemOffsets(items: readonly WorkItem[], measured: ReadonlyMap<string, number>, cardEstimate: number, gap: number): Float64Array {
  const offsets = new Float64Array(items.length + 1)
  items.forEach((item, i) => {
    const known = measured.get(workItemKey(item.kind, item.task.id))
    const height = known ?? (item.kind === 'placeholder' ? (item.task.plannedPlaceholder?.height ?? fallbackPlaceholderHeight) + gap : cardEstimate)
    offsets[i + 1] = offsets[i] + height
  })
  return offsets
}

/**
 * Items drawn wherever they stand, scrolled out or not: the first and last, so Tab reaches another column as it
 * would with every card drawn; the focused card and its neighbours, so the focus stays and Tab goes on from it; the
 * dragged card, whose end of the drag would be lost with it.
 */
export function heldItems(items: readonly WorkItem[], focused: string | null, dragged: string | null): number[] {
  const held = items.length ? [0, items.length - 1] : []
  items.forEach((item, i) => {
    if (item.kind !== 'card') return
    if (item.task.id === focused) held.push(i - 1, i, i + 1)
    if (item.task.id === dragged) held.push(i)
  })
  return held
}

/** The runs of items to draw, in order and apart: `window`'s and each of `held` within the `count` items. */
export function drawnRuns(window: ListWindow, held: readonly number[], count: number): ListWindow[] {
  const runs = [listWindow(window.from, window.to, count), ...held.filter((i) => i >= 0 && i < count).map((i) => ({ from: i, to: i + 1 }))]
    .filter((run) => run.to > run.from)
    .sort((a, b) => a.from - b.from)
  const merged: ListWindow[] = []
  for (const run of runs) {
    const last = merged.at(-1)
    if (last && run.from <= last.to) last.to = Math.max(last.to, run.to)
    else merged.push({ ...run })
  }
  return merged
}
