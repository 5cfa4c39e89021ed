import { laneBottomMargin } from '../model/lanes'
import { maxLaneHeight, minLaneHeight } from '../model/limits'
import { newId } from '../model/ids'
import type { Phase, Project } from '../model/schema'
import { copySuffix } from '../state/task-edits'

/** The height from the field's text, clamped to the lane limits; an empty field counts as 0. */
export function phaseHeightValue(text: string): number {
  return Math.min(maxLaneHeight, Math.max(minLaneHeight, Number(text) || 0))
}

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
  const copy = { ...structuredClone(form), id: newId(), name: form.name + copySuffix }
  project.phases.push(copy)
  const tasks = project.tasks.filter((task) => task.phaseId === form.id)
  for (const task of tasks) project.tasks.push({ ...structuredClone(task), id: newId(), phaseId: copy.id })
}

/** Removes the phase, its tasks and every dependency touching them, locked or not. */
export function deletePhase(project: Project, phaseId: string): void {
  const doomed = new Set(project.tasks.filter((task) => task.phaseId === phaseId).map((task) => task.id))
  project.phases = project.phases.filter((phase) => phase.id !== phaseId)
  project.tasks = project.tasks.filter((task) => !doomed.has(task.id))
  project.dependencies = project.dependencies.filter((dependency) => !doomed.has(dependency.source) && !doomed.has(dependency.target))
}
