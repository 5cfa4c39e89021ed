import { describe, expect, it } from 'vitest'
import { createPhase, createProject, createTask } from '../factories'
import { copyTask, type CopyOptions } from './tasks'

function lockedTask() {
  const project = createProject('Plan', '2026-03-02', '2026-03-31')
  project.phases = [createPhase('A')]
  const task = createTask(project, project.phases[0].id, '2026-03-03')
  task.locked = true
  task.checklist = [{ id: 'c1', title: 'Punkt', done: true }]
  return task
}

describe('copyTask', () => {
  // The three callers' id rules: a copied or pasted card, a duplicated phase, a duplicated project.
  it.each<[string, CopyOptions, { id: string | null; phaseId: string | null; locked: boolean; checklistKept: boolean }]>([
    ['a task copy', { unlock: true }, { id: null, phaseId: null, locked: false, checklistKept: false }],
    ['a phase duplicate', { phaseId: 'ph-new', keepChecklistIds: true }, { id: null, phaseId: 'ph-new', locked: true, checklistKept: true }],
    ['a project duplicate', { id: 't-mapped', phaseId: 'ph-mapped' }, { id: 't-mapped', phaseId: 'ph-mapped', locked: true, checklistKept: false }],
  ])('%s', (_, options, expected) => {
    const task = lockedTask()
    const before = structuredClone(task)
    const copy = copyTask(task, options)
    if (expected.id) expect(copy.id).toBe(expected.id)
    else expect(copy.id).not.toBe(task.id)
    expect(copy.phaseId).toBe(expected.phaseId ?? task.phaseId)
    expect(copy.locked).toBe(expected.locked)
    expect(copy.checklist[0].id === 'c1').toBe(expected.checklistKept)
    expect({ ...copy, id: '', phaseId: '', locked: true, checklist: [] }).toEqual({ ...before, id: '', phaseId: '', checklist: [] })
    copy.checklist[0].done = false
    expect(task).toEqual(before)
  })
})
