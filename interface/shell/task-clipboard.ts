import { addDays } from '../model/dates'
import { laneBottomMargin } from '../model/lanes'
import { maxLaneHeight, minCardY } from '../model/limits'
import type { Project, Task } from '../model/schema'
import { freshCopy, lockedPhaseIds, widenPeriod, type TaskCopies } from '../state/task-edits'

export type MoveDirection = 'up' | 'down' | 'left' | 'right'

/** How far below its original a pasted copy lands. */
export const pasteDrop = 32
/** One arrow press up or down, in px. */
export const moveStep = 16

export const copiedMessage = (count: number) => `${count} opgaver kopieret`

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
    const copy = freshCopy(task)
    copy.phaseId = phaseId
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
