import { describe, expect, test } from 'vitest'
import { createProject, createTask } from '../model/factories'
import { phaseLanes } from '../model/lanes'
import type { Phase, Project, Task } from '../model/schema'
import { noPreviews } from './types'
import { canvasSize, chainIds, displayLanes, laneWidth, previewProject, sameBoardContent, sameLanes } from './working-copy'

function phase(id: string, patch: Partial<Phase> = {}): Phase {
  return { id, name: id, description: '', color: '#8a6fd1', height: 254, collapsed: false, locked: false, start: null, end: null, ...patch }
}

function project(phases: Phase[] = [phase('a'), phase('b')], patch: Partial<Project['board']> = {}): Project {
  const built = createProject('Test', '2025-03-03', '2025-03-09')
  built.phases = phases
  built.board = { ...built.board, resolution: 'day', ...patch }
  return built
}

function task(owner: Project, id: string, start: string, patch: Partial<Task> = {}): Task {
  return { ...createTask(owner, owner.phases[0]?.id, start, 28), id, ...patch }
}

describe('previewProject', () => {
  test('without previews it is the project itself', () => {
    const base = project()
    expect(previewProject(base, noPreviews)).toBe(base)
  })

  test('applies the day width, phase height and milestone date previews to a copy', () => {
    const base = project()
    base.milestones = [{ id: 'm', name: 'M', date: '2025-03-04', color: '#c1428f', description: '', icon: 'flag', type: null, locked: false }]
    const shown = previewProject(base, { dayWidth: 300, phaseHeight: { id: 'b', height: 400 }, milestone: { id: 'm', date: '2025-03-07', x: 0 } })
    expect(shown.board.dayWidth).toBe(300)
    expect(shown.phases.map((p) => p.height)).toEqual([254, 400])
    expect(shown.milestones[0].date).toBe('2025-03-07')
    expect(base.board.dayWidth).toBeUndefined()
    expect(base.phases[1].height).toBe(254)
  })
})

describe('displayLanes', () => {
  test.each([
    // zoom, pane height, expected heights
    [1, 0, [254, 254]],
    [0.5, 0, [288, 288]],
    [0.1, 0, [1440, 1440]],
    [1, 1000, [254, 746]],
    [0.5, 1000, [288, 1712]],
  ])('at zoom %s over a pane %s px high', (zoom, pane, heights) => {
    const lanes = displayLanes(project(), new Set(), zoom, pane)
    expect(lanes.map((lane) => lane.h)).toEqual(heights)
    expect(lanes.map((lane) => lane.y)).toEqual([0, heights[0]])
  })

  test('a collapsed lane is at least 56 screen px', () => {
    const lanes = displayLanes(project([phase('a', { collapsed: true }), phase('b')]), new Set(), 0.5, 0)
    expect(lanes.map((lane) => lane.h)).toEqual([112, 288])
  })

  test('a single short phase reaches the bottom of the pane at every zoom', () => {
    for (const zoom of [0.1, 0.5, 1, 2]) {
      const [lane] = displayLanes(project([phase('a', { height: 180 })]), new Set(), zoom, 700)
      expect(lane.y + lane.h).toBeCloseTo(Math.max(700 / zoom, 180))
    }
  })

  test('no phases give no lanes', () => {
    expect(displayLanes(project([]), new Set(), 1, 700)).toEqual([])
  })
})

describe('sameLanes', () => {
  const lanes = (zoom: number, pane: number, phases?: Phase[]) => displayLanes(project(phases), new Set(), zoom, pane)
  test.each([
    ['a pane height the lanes already fill', lanes(1, 0), lanes(1, 400), true],
    ['a pane that stretches the last lane', lanes(1, 0), lanes(1, 1000), false],
    ['another zoom', lanes(1, 0), lanes(0.5, 0), false],
    ['a renamed phase', lanes(1, 0), lanes(1, 0, [phase('a'), phase('b', { name: 'B' })]), false],
    ['a collapsed phase', lanes(1, 0), lanes(1, 0, [phase('a'), phase('b', { collapsed: true })]), false],
    ['one lane fewer', lanes(1, 0), lanes(1, 0, [phase('a')]), false],
    ['no lanes on either side', lanes(1, 0, []), lanes(1, 0, []), true],
  ])('%s', (_, a, b, same) => {
    expect(sameLanes(a, b)).toBe(same)
  })
})

describe('canvas and lane size', () => {
  test('the period sets the width when no card reaches past it', () => {
    const base = project()
    // seven days of 240 px
    expect(canvasSize(base, phaseLanes(base))).toEqual({ width: 7 * 240 + 56, height: 508 })
    expect(laneWidth(base)).toBe(7 * 240 + 48)
  })

  test('a card past the period widens both, whether shown or not', () => {
    const base = project()
    base.tasks = [task(base, 'late', '2025-03-12', { deadline: '2025-03-13', status: 'completed', completedAt: 'x' })]
    base.board.hideCompleted = true
    // past the grid the card stands one column right of the last day and is one column wide
    const right = 7 * 240 + 6 + 240 - 12 + 32
    expect(canvasSize(base, phaseLanes(base)).width).toBe(right)
    expect(laneWidth(base)).toBe(right)
  })

  test('without lanes the canvas is 180 high', () => {
    expect(canvasSize(project([]), []).height).toBe(180)
  })
})

describe('chainIds', () => {
  const links = [
    { source: 'a', target: 'b' },
    { source: 'c', target: 'b' },
    { source: 'c', target: 'd' },
    { source: 'x', target: 'y' },
  ]
  test.each([
    [false, ['a'], ['a']],
    [true, [], []],
    [true, ['a'], ['a', 'b', 'c', 'd']],
    [true, ['d'], ['d', 'c', 'b', 'a']],
    [true, ['y'], ['y', 'x']],
  ])('chain %s from %j', (chain, selected, expected) => {
    expect([...chainIds(chain, selected, links)].sort()).toEqual([...expected].sort())
  })
})

describe('sameBoardContent', () => {
  test('a new viewport or opening time keeps the previous project', () => {
    const before = project()
    const after = { ...before, lastOpened: 'later', board: { ...before.board, viewport: { x: -10, y: 0, zoom: 1 } } }
    expect(sameBoardContent(before, after)).toBe(before)
  })

  test('any other change gives the new project', () => {
    const before = project()
    expect(sameBoardContent(before, { ...before, board: { ...before.board, grid: false } }).board.grid).toBe(false)
    expect(sameBoardContent(before, { ...before, tasks: [] })).not.toBe(before)
    expect(sameBoardContent(null, before)).toBe(before)
  })
})
