import { addDays, type DateString } from '../dates'
import { newId } from '../ids'
import { laneBottomMargin } from '../lanes'
import { maxLaneHeight, minCardY } from '../limits'
import type { Project, Task } from '../schema'
import { detachFromStack, settleCards } from '../stacks'

export type TaskPatch = Partial<Task>

/** Added to the name of a copied task, phase or project. */
export const copySuffix = ' — kopi'

/** The name a copy takes. */
export const copyName = (name: string) => name + copySuffix

const copyDrop = 24
/** How far below its original a pasted copy lands. */
export const pasteDrop = 32
/** One arrow press up or down, in px. */
export const moveStep = 16

export type MoveDirection = 'up' | 'down' | 'left' | 'right'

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

export interface CopyOptions {
  /** The copy's id; a fresh one unless a duplicated project maps it. */
  id?: string
  phaseId?: string
  /** A copied or pasted card is free to move; a duplicated phase or project keeps its locks. */
  unlock?: boolean
  /** A duplicated phase keeps its checklist ids; every other copy gets new ones. */
  keepChecklistIds?: boolean
}

/** A deep copy of the task, sharing nothing with it, with the ids and lock the options ask for. */
export function copyTask(task: Task, options: CopyOptions = {}): Task {
  const copy = structuredClone(task)
  copy.id = options.id ?? newId()
  if (options.phaseId !== undefined) copy.phaseId = options.phaseId
  if (options.unlock) copy.locked = false
  if (!options.keepChecklistIds) for (const item of copy.checklist) item.id = newId()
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
    const copy = copyTask(task, { unlock: true })
    copy.title = copyName(task.title)
    copy.y = task.y + copyDrop
    copies.push(copy)
  }
  return { copies, skipped }
}

/** Deep copies of the selected tasks in the project's order, so later edits never reach the clipboard. */
export function copySelection(project: Project, selected: readonly string[]): Task[] {
  const ids = new Set(selected)
  return project.tasks.filter((task) => ids.has(task.id)).map((task) => structuredClone(task))
}

/**
 * New tasks from the clipboard for the project: the same phase where the project has it, else its
 * first phase, 32 px lower. Copies bound for a locked phase are left out and counted.
 */
export function pasteCopies(project: Project, clipboard: readonly Task[]): TaskCopies {
  const copies: Task[] = []
  let skipped = 0
  if (project.phases.length === 0) return { copies, skipped }
  const phases = new Set(project.phases.map((phase) => phase.id))
  const locked = lockedPhaseIds(project)
  for (const task of clipboard) {
    const phaseId = phases.has(task.phaseId) ? task.phaseId : project.phases[0].id
    if (locked.has(phaseId)) {
      skipped += 1
      continue
    }
    const copy = copyTask(task, { phaseId, unlock: true })
    copy.y = task.y + pasteDrop
    copies.push(copy)
  }
  return { copies, skipped }
}

/** Appends pasted copies and widens the period to hold them. */
export function insertCopies(project: Project, copies: readonly Task[]): void {
  project.tasks.push(...copies)
  for (const copy of copies) widenPeriod(project, copy.start, copy.deadline)
}

/** The lowest y a card of this height may take: its bottom margin still inside the tallest lane. */
export const maxCardY = (height: number) => maxLaneHeight - height - laneBottomMargin

/**
 * Moves the selected cards one step; locked cards and cards in locked phases stay. Left and right
 * move both dates one calendar day and widen the period.
 */
export function moveTasks(project: Project, selected: readonly string[], direction: MoveDirection): void {
  const ids = new Set(selected)
  const locked = lockedPhaseIds(project)
  for (const task of project.tasks) {
    if (!ids.has(task.id) || task.locked || locked.has(task.phaseId)) continue
    if (direction === 'up') task.y = Math.max(minCardY, task.y - moveStep)
    else if (direction === 'down') task.y = Math.min(maxCardY(task.height), task.y + moveStep)
    else {
      const days = direction === 'left' ? -1 : 1
      task.start = addDays(task.start, days)
      task.deadline = addDays(task.deadline, days)
      widenPeriod(project, task.start, task.deadline)
    }
  }
}

/** A detached card joins its stack again; an attached one leaves it, below the stack. */
export function toggleStackAttachment(project: Project, taskId: string): void {
  const task = project.tasks.find((candidate) => candidate.id === taskId)
  if (!task) return
  if (task.stackDetached) task.stackDetached = false
  else detachFromStack(project, taskId)
}
