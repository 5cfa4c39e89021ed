import type { DateString } from '../model/dates'
import { newId } from '../model/ids'
import type { Project, Task } from '../model/schema'
import { settleCards } from '../model/stacks'

export type TaskPatch = Partial<Task>

/** Added to the name of a copied task or phase. */
export const copySuffix = ' — kopi'
const copyDrop = 24

export function widenPeriod(project: Project, start: DateString, deadline: DateString): void {
  if (start < project.start) project.start = start
  if (deadline > project.end) project.end = deadline
}

/** Appends a new card; stacks it when it lands on a card of the same day, else pushes its lane's cards down. */
export function placeNewTask(project: Project, task: Task): void {
  project.tasks.push(task)
  const lands = project.tasks.some(
    (other) =>
      other !== task &&
      other.phaseId === task.phaseId &&
      other.start === task.start &&
      other.y < task.y + task.height &&
      other.y + other.height > task.y,
  )
  if (lands) project.board.stackCards = true
  // The day grid starts at the project's start, so the period must hold the card before positions are compared.
  widenPeriod(project, task.start, task.deadline)
  settleCards(project, [task.id])
}

const hasValue = (value: unknown) => value !== undefined && value !== null && value !== ''

/** Copies the defined fields of the patch onto the task, then applies the rules that follow from them. */
export function patchTask(project: Project, task: Task, patch: TaskPatch, now: string): void {
  const record = task as unknown as Record<string, unknown>
  for (const [key, value] of Object.entries(patch)) {
    if (value !== undefined) record[key] = value
  }
  if (patch.color !== undefined && patch.colorMode === undefined) task.colorMode = 'custom'
  if (patch.status !== undefined) {
    if (patch.status !== 'progress' && patch.status !== 'completed') task.plannedPlaceholder = null
    task.completedAt = patch.status === 'completed' ? (hasValue(task.completedAt) ? task.completedAt : now) : null
  }
  if (task.deadline < task.start) task.deadline = task.start
  widenPeriod(project, task.start, task.deadline)
}

/** The phases whose cards may not be added, moved or deleted. */
export function lockedPhaseIds(project: Project): Set<string> {
  return new Set(project.phases.filter((phase) => phase.locked).map((phase) => phase.id))
}

/** Removes the selected tasks that are neither locked nor in a locked phase, and the links that touched them. */
export function removeTasks(project: Project, ids: ReadonlySet<string>): number {
  const lockedPhases = lockedPhaseIds(project)
  const before = project.tasks.length
  project.tasks = project.tasks.filter((task) => !ids.has(task.id) || task.locked || lockedPhases.has(task.phaseId))
  const remaining = new Set(project.tasks.map((task) => task.id))
  project.dependencies = project.dependencies.filter(
    (dependency) => remaining.has(dependency.source) && remaining.has(dependency.target),
  )
  return before - project.tasks.length
}

/** A deep copy with new ids for the task and its checklist items, unlocked; callers set what else differs. */
export function freshCopy(task: Task): Task {
  const copy = structuredClone(task)
  copy.id = newId()
  copy.locked = false
  for (const item of copy.checklist) item.id = newId()
  return copy
}

export interface TaskCopies {
  copies: Task[]
  /** Selected tasks that were not copied because their lane is locked. */
  skipped: number
}

/** Unlocked copies of the selected tasks, in the project's order, 24 px lower; a locked lane takes no new cards. */
export function copyTasks(project: Project, ids: ReadonlySet<string>): TaskCopies {
  const lockedPhases = lockedPhaseIds(project)
  const copies: Task[] = []
  let skipped = 0
  for (const task of project.tasks) {
    if (!ids.has(task.id)) continue
    if (lockedPhases.has(task.phaseId)) {
      skipped += 1
      continue
    }
    const copy = freshCopy(task)
    copy.title = task.title + copySuffix
    copy.y = task.y + copyDrop
    copies.push(copy)
  }
  return { copies, skipped }
}
