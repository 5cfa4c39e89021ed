import { laneBottomMargin } from '../lanes'
import { moveById } from '../lists'
import { newId } from '../ids'
import type { Phase, Project } from '../schema'
import { copyName, copyTask } from './tasks'

/** Stores the form record: a new phase goes to the end; an edited one keeps its place, raised to hold its lowest card. */
export function savePhase(project: Project, form: Phase, isNew: boolean): void {
  const saved = structuredClone(form)
  if (isNew) {
    project.phases.push(saved)
    return
  }
  const at = project.phases.findIndex((phase) => phase.id === form.id)
  if (at < 0) return
  for (const task of project.tasks) {
    if (task.phaseId === form.id) saved.height = Math.max(saved.height, task.y + task.height + laneBottomMargin)
  }
  project.phases[at] = saved
}

/** Appends a copy of the form record, named as a copy, with copies of the stored phase's tasks and no dependencies. */
export function duplicatePhase(project: Project, form: Phase): void {
  const copy = { ...structuredClone(form), id: newId(), name: copyName(form.name) }
  project.phases.push(copy)
  const tasks = project.tasks.filter((task) => task.phaseId === form.id)
  for (const task of tasks) project.tasks.push(copyTask(task, { phaseId: copy.id, keepChecklistIds: true }))
}

/** Removes the phase, its tasks and every dependency touching them, locked or not. */
export function deletePhase(project: Project, phaseId: string): void {
  const doomed = new Set(project.tasks.filter((task) => task.phaseId === phaseId).map((task) => task.id))
  project.phases = project.phases.filter((phase) => phase.id !== phaseId)
  project.tasks = project.tasks.filter((task) => !doomed.has(task.id))
  project.dependencies = project.dependencies.filter((dependency) => !doomed.has(dependency.source) && !doomed.has(dependency.target))
}

export function togglePhaseCollapsed(project: Project, phaseId: string): void {
  const phase = project.phases.find((candidate) => candidate.id === phaseId)
  if (phase) phase.collapsed = !phase.collapsed
}

export function setPhaseHeight(project: Project, phaseId: string, height: number): void {
  const phase = project.phases.find((candidate) => candidate.id === phaseId)
  if (phase) phase.height = height
}

/** Moves the phase `id` to position `target` of the list without it; false when the id is not a phase. */
export const reorderPhases: (phases: Phase[], id: string, target: number) => boolean = moveById
