import { describe, expect, test } from 'vitest'
import { addDays } from '../model/dates'
import { createDefaultSettings, createProject, createTask } from '../model/factories'
import { boardGrid } from '../model/geometry'
import { parseWorkspace, type Phase, type Project, type Task } from '../model/schema'
import {
  canJoinStack,
  doubleClickY,
  dropCards,
  dropLane,
  dropStack,
  dropStart,
  dropY,
  findStackTarget,
  nextStackOrder,
  stackDelta,
  type DragNode,
} from './drop'
import { displayLanes } from './working-copy'

function phase(id: string, patch: Partial<Phase> = {}): Phase {
  return { id, name: `Fase ${id}`, description: '', color: '#8a6fd1', height: 254, collapsed: false, locked: false, start: null, end: null, ...patch }
}

type Spec = [id: string, phaseId: string, start: string, patch?: Partial<Task>]

// Monday 3 March to Sunday 30 March 2025, day width 100, weekends hidden unless asked.
function board(tasks: Spec[], patch: { phases?: Phase[]; end?: string; weekends?: boolean; stackCards?: boolean; snap?: boolean } = {}): Project {
  const project = createProject('Test', '2025-03-03', patch.end ?? '2025-03-30')
  project.phases = patch.phases ?? [phase('a'), phase('b')]
  project.board = {
    ...project.board,
    dayWidth: 100,
    weekends: patch.weekends ?? false,
    stackCards: patch.stackCards ?? false,
    snap: patch.snap ?? true,
  }
  project.tasks = tasks.map(([id, phaseId, start, extra]) => ({ ...createTask(project, phaseId, start, 28), id, title: `Kort ${id}`, ...extra }))
  return project
}

function valid(project: Project): void {
  const settings = createDefaultSettings()
  expect(() => parseWorkspace({ schemaVersion: 1, projects: [project], folders: [], settings })).not.toThrow()
}

const lanesOf = (project: Project) => displayLanes(project, new Set(), 1, 0)

describe('drop arithmetic', () => {
  test.each([
    [41, true, 48],
    [5, true, 20],
    [200, true, 208],
    [41.5, false, 41.5],
    [5, false, 20],
    [-30, false, 20],
  ])('an offset of %s with snap %s stores y %s', (offset, snap, y) => {
    expect(dropY(offset, snap)).toBe(y)
  })

  test('the day comes from the column nearest the left edge, halves rounding right', () => {
    const project = board([])
    const grid = boardGrid(project)
    expect(dropStart(grid, project, grid.dateToX('2025-03-05') + 30, 0)).toBe('2025-03-05')
    expect(dropStart(grid, project, grid.dateToX('2025-03-05') + 50, 0)).toBe('2025-03-06')
    // Friday's next column is Monday with weekends hidden.
    expect(dropStart(grid, project, grid.dateToX('2025-03-07') + 60, 0)).toBe('2025-03-10')
    expect(dropStart(grid, project, -400, 0)).toBe('2025-03-03')
  })

  test.each([
    ['weekends shown', true, '2025-03-30', '2025-03-26'],
    ['weekends hidden, end − 4 days on a Wednesday', false, '2025-03-30', '2025-03-26'],
    ['weekends hidden, end − 4 days on a Sunday', false, '2025-03-27', '2025-03-21'],
  ])('a four-day card dropped past the end stays inside the period (%s)', (_name, weekends, end, start) => {
    const project = board([], { weekends, end })
    const grid = boardGrid(project)
    expect(dropStart(grid, project, 100_000, 4)).toBe(start)
  })

  test('a card longer than the period starts on the project start, whatever the weekday', () => {
    const project = board([], { end: '2025-03-07' })
    project.start = '2025-03-01' // a Saturday, hidden
    const grid = boardGrid(project)
    expect(dropStart(grid, project, 300, 20)).toBe('2025-03-01')
  })

  test.each([
    [254, 10, 24],
    [254, 200, 74],
    [254, 60, 60],
    [180, 10, 24],
    [180, 170, 24],
    [600, 500, 420],
  ])('in a lane %s px tall a double-click %s px below the top adds at y %s', (h, offset, y) => {
    expect(doubleClickY({ y: 300, h }, 300 + offset)).toBe(y)
  })

  test('a drop above the first lane lands in it, below the last lane in the last one', () => {
    const lanes = lanesOf(board([]))
    expect(dropLane(lanes, -50)?.id).toBe('a')
    expect(dropLane(lanes, 260)?.id).toBe('b')
    expect(dropLane(lanes, 99_999)?.id).toBe('b')
    expect(dropLane([], 10)).toBeUndefined()
  })

  test('a dragged stack moves as one block inside the node extent', () => {
    const cards = [
      { id: 'a', start: { x: 106, y: 40 }, width: 188, height: 48 },
      { id: 'b', start: { x: 106, y: 82 }, width: 288, height: 156 },
    ]
    const canvas = { width: 2000, height: 600 }
    expect(stackDelta(cards, { x: 50, y: 30 }, canvas)).toEqual({ x: 50, y: 30 })
    expect(stackDelta(cards, { x: -500, y: -500 }, canvas)).toEqual({ x: -100, y: -20 })
    expect(stackDelta(cards, { x: 5000, y: 5000 }, canvas)).toEqual({ x: 2000 - 20 - 394, y: 600 - 20 - 238 })
  })
})

describe('dropping cards', () => {
  test('a drop stores phase, start, deadline and snapped y, keeping the duration', () => {
    const project = board([['t', 'a', '2025-03-04', { deadline: '2025-03-06' }]])
    const grid = boardGrid(project)
    const lanes = lanesOf(project)
    const moved = dropCards(project, grid, lanes, [{ id: 't', x: grid.dateToX('2025-03-11') + 20, y: lanes[1].y + 41 }], null)
    expect(moved).toEqual(['t'])
    expect(project.tasks[0]).toMatchObject({ phaseId: 'b', start: '2025-03-11', deadline: '2025-03-13', y: 48, xOffset: 0 })
  })

  test.each([
    ['locked', { locked: true }],
    ['collapsed', { collapsed: true }],
  ])('a card dropped over a %s lane keeps its fields', (_name, patch) => {
    const project = board([['t', 'a', '2025-03-04']], { phases: [phase('a'), phase('b', patch)] })
    const before = structuredClone(project.tasks[0])
    const lanes = lanesOf(project)
    expect(dropCards(project, boardGrid(project), lanes, [{ id: 't', x: 500, y: lanes[1].y + 40 }], null)).toEqual([])
    expect(project.tasks[0]).toEqual(before)
  })

  test('a locked card is skipped, the others of the drop move', () => {
    const project = board([
      ['l', 'a', '2025-03-04', { locked: true }],
      ['u', 'a', '2025-03-05'],
    ])
    const lanes = lanesOf(project)
    expect(dropCards(project, boardGrid(project), lanes, [{ id: 'l', x: 900, y: 100 }, { id: 'u', x: 900, y: 100 }], null)).toEqual(['u'])
    expect(project.tasks[0].start).toBe('2025-03-04')
  })

  test('a card dropped past the end widens the period to its deadline when it is longer than the period', () => {
    const project = board([['t', 'a', '2025-03-04', { deadline: '2025-04-20' }]])
    dropCards(project, boardGrid(project), lanesOf(project), [{ id: 't', x: 900, y: 40 }], null)
    expect(project.tasks[0].start).toBe('2025-03-03')
    expect(project.end).toBe(addDays('2025-03-03', 47))
  })

  test('with snapping off a stack drop stores a whole stack order behind the target stack', () => {
    const project = board(
      [
        ['s1', 'b', '2025-03-10', { y: 33.7 }],
        ['s2', 'b', '2025-03-10', { y: 140.25 }],
        ['m', 'a', '2025-03-04', { deadline: '2025-03-05' }],
      ],
      { stackCards: true, snap: false },
    )
    const lanes = lanesOf(project)
    dropCards(project, boardGrid(project), lanes, [{ id: 'm', x: 640.5, y: lanes[1].y + 47.3 }], { source: 'm', target: 's2' })
    const m = project.tasks[2]
    expect(m).toMatchObject({ phaseId: 'b', start: '2025-03-10', deadline: '2025-03-11', y: 140.25, stackOrder: 141 })
    valid(project)
    expect(nextStackOrder(project, project.tasks[0], 'x')).toBe(142)
  })

  test('a stack drop onto a card of a locked phase is an ordinary drop', () => {
    const project = board(
      [
        ['t', 'b', '2025-03-10', { y: 40 }],
        ['m', 'a', '2025-03-04'],
      ],
      { stackCards: true, phases: [phase('a'), phase('b', { locked: true })] },
    )
    const lanes = lanesOf(project)
    dropCards(project, boardGrid(project), lanes, [{ id: 'm', x: 600, y: 60 }], { source: 'm', target: 't' })
    expect(project.tasks[1]).toMatchObject({ phaseId: 'a', stackOrder: null, y: 64 })
    expect(canJoinStack(project, project.tasks[0])).toBe(false)
  })

  test.each([
    ['detached', { stackDetached: true }, {}],
    ['locked', { locked: true }, {}],
    ['in a collapsed phase', {}, { collapsed: true }],
    ['in a locked phase', {}, { locked: true }],
  ])('no stack mark over a card %s', (_name, taskPatch, phasePatch) => {
    const project = board(
      [
        ['t', 'b', '2025-03-10', taskPatch],
        ['m', 'a', '2025-03-04'],
      ],
      { stackCards: true, phases: [phase('a'), phase('b', phasePatch)] },
    )
    const nodes: DragNode[] = [
      { id: 't', type: 'task', position: { x: 106, y: 300 }, measured: { width: 88, height: 156 } },
      { id: 'm', type: 'task', position: { x: 120, y: 320 }, measured: { width: 88, height: 156 } },
    ]
    expect(findStackTarget(project, nodes, nodes[1], 100)).toBeNull()
    project.tasks[0] = { ...project.tasks[0], stackDetached: false, locked: false }
    project.phases[1] = phase('b')
    expect(findStackTarget(project, nodes, nodes[1], 100)).toBe('t')
    project.board.stackCards = false
    expect(findStackTarget(project, nodes, nodes[1], 100)).toBeNull()
  })

  test('the stack mark needs a strict overlap and skips lanes', () => {
    const project = board([['t', 'a', '2025-03-10'], ['m', 'a', '2025-03-04']], { stackCards: true })
    const lane: DragNode = { id: 'lane-a', type: 'lane', position: { x: 0, y: 0 }, measured: { width: 3000, height: 254 } }
    const t: DragNode = { id: 't', type: 'task', position: { x: 100, y: 0 }, measured: { width: 100, height: 100 } }
    expect(findStackTarget(project, [lane, t], { id: 'm', position: { x: 200, y: 0 }, measured: { width: 50, height: 50 } }, 100)).toBeNull()
    expect(findStackTarget(project, [lane, t], { id: 'm', position: { x: 199, y: 99 } }, 100)).toBe('t')
  })
})

describe('dropping a whole stack', () => {
  const stack = (phases?: Phase[]) =>
    board(
      [
        ['a', 'a', '2025-03-04', { y: 40, deadline: '2025-03-05' }],
        ['b', 'a', '2025-03-04', { y: 90, deadline: '2025-03-07' }],
      ],
      { stackCards: true, phases },
    )

  test('every card gets the new start and phase, keeping its duration and its offset below the top', () => {
    const project = stack()
    const lanes = lanesOf(project)
    const grid = boardGrid(project)
    expect(dropStack(project, grid, lanes, ['a', 'b'], { x: grid.dateToX('2025-03-12'), y: lanes[1].y + 30 })).toBe(true)
    expect(project.tasks.map(({ phaseId, start, deadline, y }) => ({ phaseId, start, deadline, y }))).toEqual([
      { phaseId: 'b', start: '2025-03-12', deadline: '2025-03-13', y: 30 },
      { phaseId: 'b', start: '2025-03-12', deadline: '2025-03-15', y: 80 },
    ])
  })

  test('the longest card keeps the stack inside the period', () => {
    const project = stack()
    expect(dropStack(project, boardGrid(project), lanesOf(project), ['a', 'b'], { x: 99_000, y: 40 })).toBe(true)
    expect(project.tasks.map((task) => task.start)).toEqual(['2025-03-27', '2025-03-27'])
    expect(project.tasks[1].deadline).toBe('2025-03-30')
  })

  test('a locked or collapsed lane refuses the stack', () => {
    for (const patch of [{ locked: true }, { collapsed: true }]) {
      const project = stack([phase('a'), phase('b', patch)])
      const before = structuredClone(project.tasks)
      const lanes = lanesOf(project)
      expect(dropStack(project, boardGrid(project), lanes, ['a', 'b'], { x: 400, y: lanes[1].y + 10 })).toBe(false)
      expect(project.tasks).toEqual(before)
    }
  })
})
