import { describe, expect, it } from 'vitest'
import { createPhase, createProject, createTask } from '../model/factories'
import { boardGrid } from '../model/geometry'
import type { Project, Task } from '../model/schema'
import { stackLayout } from '../model/stacks'
import { addTaskDay, draggedPhaseHeight, phaseCounts, storedPhaseHeight } from './phase-column'

function project(...names: string[]): Project {
  const p = createProject('Faser', '2024-05-13', '2024-05-24')
  p.phases = names.map((name) => ({ ...createPhase(name), id: name }))
  return p
}

function addTask(p: Project, phaseId: string, fields: Partial<Task> = {}): Task {
  const task = Object.assign(createTask(p, phaseId, fields.start ?? p.start), fields)
  p.tasks.push(task)
  return task
}

describe('draggedPhaseHeight', () => {
  it.each([
    [300, 40, 1, 340],
    [300, 10, 0.5, 320],
    [300, 3.4, 1, 303],
    [300, -1000, 1, 180],
    [99_990, 500, 1, 100_000],
    [300, 0, 1, 300],
  ])('from %d moved %d px at zoom %d: %d', (h0, dy, zoom, height) => {
    expect(draggedPhaseHeight(h0, dy, zoom)).toBe(height)
  })
})

describe('storedPhaseHeight', () => {
  it('never ends above the lowest card of the phase plus 24', () => {
    const p = project('one', 'two')
    addTask(p, 'one', { y: 20, height: 120 })
    addTask(p, 'one', { y: 300, height: 150, start: '2024-05-20', deadline: '2024-05-20' })
    addTask(p, 'two', { y: 900, height: 150 })
    const layouts = stackLayout(p)
    const lowest = layouts.get(p.tasks[1].id)!
    expect(storedPhaseHeight(p, 'one', 200, layouts)).toBe(lowest.y + lowest.height + 24)
    expect(storedPhaseHeight(p, 'one', 2000, layouts)).toBe(2000)
    expect(storedPhaseHeight(p, 'three', 180, layouts)).toBe(180)
  })
})

describe('phaseCounts', () => {
  it('counts every task of the phase, whatever the canvas hides', () => {
    const p = project('one', 'two')
    addTask(p, 'one', { status: 'completed' })
    addTask(p, 'one', { status: 'progress' })
    addTask(p, 'one', { status: 'completed' })
    addTask(p, 'two')
    p.board.hideCompleted = true
    expect(phaseCounts(p, 'one')).toEqual({ completed: 2, total: 3, percent: 67 })
  })

  it('shows an empty phase as 0 of 0 and 0 %', () => {
    expect(phaseCounts(project('one'), 'one')).toEqual({ completed: 0, total: 0, percent: 0 })
  })
})

describe('addTaskDay', () => {
  const p = project('one')
  p.board.resolution = 'month'
  p.board.weekends = true
  const grid = boardGrid(p)

  it.each([
    ['at the origin', 0, 1, '2024-05-13'],
    ['panned two columns', -200, 1, '2024-05-15'],
    ['panned part of a column', -140, 1, '2024-05-14'],
    ['panned at half zoom', -200, 0.5, '2024-05-17'],
    ['past the last day', -5000, 1, '2024-05-24'],
  ])('%s', (_, x, zoom, day) => {
    expect(addTaskDay(grid, p.end, x, zoom)).toBe(day)
  })
})
