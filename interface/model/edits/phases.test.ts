import { describe, expect, it } from 'vitest'
import { createPhase, createProject } from '../factories'
import type { Project } from '../schema'
import { basicProject } from '../../../tests/harness/pages/board-fixtures'
import { deletePhase, duplicatePhase, reorderPhases, savePhase } from './phases'

const phase = (project: Project, id: string) => project.phases.find((candidate) => candidate.id === id)!

function project(...names: string[]): Project {
  const p = createProject('Faser', '2024-05-13', '2024-05-24')
  p.phases = names.map((name) => ({ ...createPhase(name), id: name }))
  return p
}

describe('reorderPhases', () => {
  it.each([
    ['one dropped on three', 'one', 2, ['two', 'three', 'one']],
    ['three dropped on one', 'three', 0, ['three', 'one', 'two']],
    ['two dropped on itself', 'two', 1, ['one', 'two', 'three']],
    ['one dropped on two', 'one', 1, ['two', 'one', 'three']],
  ])('%s', (_, id, target, order) => {
    const phases = project('one', 'two', 'three').phases
    expect(reorderPhases(phases, id, target)).toBe(true)
    expect(phases.map((phase) => phase.id)).toEqual(order)
  })

  it('leaves the list alone for an id that is no phase', () => {
    const phases = project('one', 'two').phases
    expect(reorderPhases(phases, 'file.png', 0)).toBe(false)
    expect(phases.map((phase) => phase.id)).toEqual(['one', 'two'])
  })
})

describe('savePhase', () => {
  it('raises an edited lane to hold its lowest card with 24 px to spare, in its place', () => {
    const project = basicProject()
    // The lowest card of "Udvikling" (t4) ends at 60 + its height.
    const lowest = project.tasks.find((task) => task.id === 't4')!
    const form = { ...phase(project, 'ph-b'), name: 'Omdøbt', height: 180 }
    savePhase(project, form, false)
    expect(project.phases.map((candidate) => candidate.id)).toEqual(['ph-a', 'ph-b', 'ph-c'])
    expect(phase(project, 'ph-b')).toMatchObject({ name: 'Omdøbt', height: lowest.y + lowest.height + 24 })
    savePhase(project, { ...form, height: 900 }, false)
    expect(phase(project, 'ph-b').height).toBe(900)
  })

  it('appends a new phase as it is, and stores a copy of the form', () => {
    const project = basicProject()
    const form = createPhase()
    savePhase(project, form, true)
    form.name = 'changed after saving'
    expect(project.phases.at(-1)).toMatchObject({ id: form.id, name: 'Ny fase', height: 254, color: '#87828e' })
  })
})

describe('duplicatePhase', () => {
  it('names the copy from the form, copies the stored tasks with new ids and no dependencies, and leaves the phase as stored', () => {
    const project = basicProject()
    project.tasks.find((task) => task.id === 't3')!.checklist = [{ id: 'c1', title: 'Punkt', done: true }]
    const before = structuredClone(project)
    duplicatePhase(project, { ...phase(project, 'ph-b'), name: 'Udvikling 2', collapsed: true, height: 300 })

    expect(phase(project, 'ph-b')).toEqual(phase(before, 'ph-b'))
    const copy = project.phases.at(-1)!
    expect(copy).toMatchObject({ name: 'Udvikling 2 — kopi', collapsed: true, height: 300 })
    expect(copy.id).not.toBe('ph-b')

    const originals = before.tasks.filter((task) => task.phaseId === 'ph-b')
    const copies = project.tasks.slice(before.tasks.length)
    expect(copies).toHaveLength(originals.length)
    copies.forEach((task, index) => {
      const { id, phaseId, ...rest } = originals[index]
      expect(task).toEqual({ ...rest, id: task.id, phaseId: copy.id })
      expect([id, phaseId]).not.toContain(task.id)
    })
    expect(copies[0].checklist).toEqual([{ id: 'c1', title: 'Punkt', done: true }])
    expect(project.dependencies).toEqual(before.dependencies)
  })
})

describe('deletePhase', () => {
  it('removes the phase, its tasks and every dependency touching them, across phases and locks', () => {
    const project = basicProject()
    phase(project, 'ph-b').locked = true
    project.tasks.find((task) => task.id === 't4')!.locked = true
    deletePhase(project, 'ph-b')
    expect(project.phases.map((candidate) => candidate.id)).toEqual(['ph-a', 'ph-c'])
    expect(project.tasks.map((task) => task.id)).toEqual(['t1', 't2', 't5', 't6'])
    // d1 (t1 → t3), d2 (t3 → t5) and d3 (t2 → t4) touched the phase's tasks.
    expect(project.dependencies.map((dependency) => dependency.id)).toEqual(['d4'])
    expect(project.milestones).toHaveLength(1)
  })
})
