import { describe, expect, it, test } from 'vitest'
import { addDays } from '../dates'
import { createDefaultSettings } from '../factories'
import { boardGrid } from '../geometry'
import { phaseLanes } from '../lanes'
import { parseWorkspace, type Phase, type Project } from '../schema'
import { addCard, cardBoard, dropBoard, phase } from './card-fixtures'
import { canJoinStack, daysForWidth, dropCards, dropLane, dropStack, dropStart, dropY, nextStackOrder, resizeCard, spanForRect } from './cards'

function valid(project: Project): boolean {
  const settings = Object.assign(createDefaultSettings(), { onboarded: true })
  try {
    parseWorkspace({ schemaVersion: 1, projects: [project], folders: [], settings })
    return true
  } catch {
    return false
  }
}

// The lanes as the board draws them at zoom 1: every lane here is taller than the board's minimum.
const lanesOf = (project: Project) => phaseLanes(project)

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
    const project = dropBoard([])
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
    const project = dropBoard([], { weekends, end })
    const grid = boardGrid(project)
    expect(dropStart(grid, project, 100_000, 4)).toBe(start)
  })

  test('a card longer than the period starts on the project start, whatever the weekday', () => {
    const project = dropBoard([], { end: '2025-03-07' })
    project.start = '2025-03-01' // a Saturday, hidden
    const grid = boardGrid(project)
    expect(dropStart(grid, project, 300, 20)).toBe('2025-03-01')
  })

  test('a drop above the first lane lands in it, below the last lane in the last one', () => {
    const lanes = lanesOf(dropBoard([]))
    expect(dropLane(lanes, -50)?.id).toBe('a')
    expect(dropLane(lanes, 260)?.id).toBe('b')
    expect(dropLane(lanes, 99_999)?.id).toBe('b')
    expect(dropLane([], 10)).toBeUndefined()
  })
})

describe('dropping cards', () => {
  test('a drop stores phase, start, deadline and snapped y, keeping the duration', () => {
    const project = dropBoard([['t', 'a', '2025-03-04', { deadline: '2025-03-06' }]])
    const grid = boardGrid(project)
    const lanes = lanesOf(project)
    const moved = dropCards(project, lanes, [{ id: 't', x: grid.dateToX('2025-03-11') + 20, y: lanes[1].y + 41 }], null)
    expect(moved).toEqual(['t'])
    expect(project.tasks[0]).toMatchObject({ phaseId: 'b', start: '2025-03-11', deadline: '2025-03-13', y: 48, xOffset: 0 })
  })

  test.each([
    ['locked', { locked: true }],
    ['collapsed', { collapsed: true }],
  ])('a card dropped over a %s lane keeps its fields', (_name, patch) => {
    const project = dropBoard([['t', 'a', '2025-03-04']], { phases: [phase('a'), phase('b', patch)] })
    const before = structuredClone(project.tasks[0])
    const lanes = lanesOf(project)
    expect(dropCards(project, lanes, [{ id: 't', x: 500, y: lanes[1].y + 40 }], null)).toEqual([])
    expect(project.tasks[0]).toEqual(before)
  })

  test('a locked card is skipped, the others of the drop move', () => {
    const project = dropBoard([
      ['l', 'a', '2025-03-04', { locked: true }],
      ['u', 'a', '2025-03-05'],
    ])
    const lanes = lanesOf(project)
    expect(dropCards(project, lanes, [{ id: 'l', x: 900, y: 100 }, { id: 'u', x: 900, y: 100 }], null)).toEqual(['u'])
    expect(project.tasks[0].start).toBe('2025-03-04')
  })

  test.each([
    ['pushes the card it lands on down when stacking is off', false, 48 + 156 + 12],
    ['leaves it for the stack layout when stacking is on', true, 40],
  ])('a drop %s', (_name, stackCards, otherY) => {
    const project = dropBoard(
      [
        ['t', 'a', '2025-03-04', { y: 200 }],
        ['o', 'a', '2025-03-05', { y: 40, height: 156 }],
      ],
      { stackCards },
    )
    const grid = boardGrid(project)
    dropCards(project, lanesOf(project), [{ id: 't', x: grid.dateToX('2025-03-05'), y: 48 }], null)
    expect(project.tasks[1].y).toBe(otherY)
  })

  test('a card dropped past the end widens the period to its deadline when it is longer than the period', () => {
    const project = dropBoard([['t', 'a', '2025-03-04', { deadline: '2025-04-20' }]])
    dropCards(project, lanesOf(project), [{ id: 't', x: 900, y: 40 }], null)
    expect(project.tasks[0].start).toBe('2025-03-03')
    expect(project.end).toBe(addDays('2025-03-03', 47))
  })

  test('with snapping off a stack drop stores a whole stack order behind the target stack', () => {
    const project = dropBoard(
      [
        ['s1', 'b', '2025-03-10', { y: 33.7 }],
        ['s2', 'b', '2025-03-10', { y: 140.25 }],
        ['m', 'a', '2025-03-04', { deadline: '2025-03-05' }],
      ],
      { stackCards: true, snap: false },
    )
    const lanes = lanesOf(project)
    dropCards(project, lanes, [{ id: 'm', x: 640.5, y: lanes[1].y + 47.3 }], { source: 'm', target: 's2' })
    const m = project.tasks[2]
    expect(m).toMatchObject({ phaseId: 'b', start: '2025-03-10', deadline: '2025-03-11', y: 140.25, stackOrder: 141 })
    expect(valid(project)).toBe(true)
    expect(nextStackOrder(project, project.tasks[0], 'x')).toBe(142)
  })

  test('a stack drop onto a card of a locked phase is an ordinary drop', () => {
    const project = dropBoard(
      [
        ['t', 'b', '2025-03-10', { y: 40 }],
        ['m', 'a', '2025-03-04'],
      ],
      { stackCards: true, phases: [phase('a'), phase('b', { locked: true })] },
    )
    const lanes = lanesOf(project)
    dropCards(project, lanes, [{ id: 'm', x: 600, y: 60 }], { source: 'm', target: 't' })
    expect(project.tasks[1]).toMatchObject({ phaseId: 'a', stackOrder: null, y: 64 })
    expect(canJoinStack(project, project.tasks[0])).toBe(false)
  })
})

describe('dropping a whole stack', () => {
  const stack = (phases?: Phase[]) =>
    dropBoard(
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
    expect(dropStack(project, lanes, ['a', 'b'], { x: grid.dateToX('2025-03-12'), y: lanes[1].y + 30 })).toBe(true)
    expect(project.tasks.map(({ phaseId, start, deadline, y }) => ({ phaseId, start, deadline, y }))).toEqual([
      { phaseId: 'b', start: '2025-03-12', deadline: '2025-03-13', y: 30 },
      { phaseId: 'b', start: '2025-03-12', deadline: '2025-03-15', y: 80 },
    ])
  })

  test('the longest card keeps the stack inside the period', () => {
    const project = stack()
    expect(dropStack(project, lanesOf(project), ['a', 'b'], { x: 99_000, y: 40 })).toBe(true)
    expect(project.tasks.map((task) => task.start)).toEqual(['2025-03-27', '2025-03-27'])
    expect(project.tasks[1].deadline).toBe('2025-03-30')
  })

  test('a locked or collapsed lane refuses the stack', () => {
    for (const patch of [{ locked: true }, { collapsed: true }]) {
      const project = stack([phase('a'), phase('b', patch)])
      const before = structuredClone(project.tasks)
      const lanes = lanesOf(project)
      expect(dropStack(project, lanes, ['a', 'b'], { x: 400, y: lanes[1].y + 10 })).toBe(false)
      expect(project.tasks).toEqual(before)
    }
  })
})

describe('resizing a card', () => {
  it.each([
    [88, 100, 1],
    [188, 100, 2],
    [149, 100, 2],
    [137, 100, 1],
    [10, 100, 1],
    [228, 240, 1],
    [468, 240, 2],
  ])('width %d at day width %d covers %d days', (width, dayWidth, days) => {
    expect(daysForWidth(width, dayWidth)).toBe(days)
  })

  it('maps a drawn rectangle to whole visible days, skipping hidden weekends', () => {
    const p = cardBoard('2025-03-03', '2025-03-16', { weekends: false })
    const grid = boardGrid(p)
    const friday = grid.dateToX('2025-03-07')
    expect(spanForRect(p, { x: friday, width: 2 * 100 - 12 })).toEqual({ start: '2025-03-07', deadline: '2025-03-10' })
    expect(spanForRect(p, { x: friday, width: 30 * 100 })).toEqual({ start: '2025-03-07', deadline: '2025-03-14' })
  })

  it('never puts a start after a project end that falls on a hidden weekend', () => {
    const p = cardBoard('2025-03-03', '2025-03-15', { weekends: false })
    const t = addCard(p, 't', { start: '2025-03-15', deadline: '2025-03-15', y: 40 })
    const grid = boardGrid(p)
    expect(grid.xToDate(grid.dateToX(p.end))).toBe('2025-03-17')
    resizeCard(p, 't', { x: grid.dateToX(t.start), y: 40, width: 88, height: 200 }, 0)
    expect(t).toMatchObject({ start: '2025-03-14', deadline: '2025-03-14', height: 200 })
    expect(valid(p)).toBe(true)
  })

  it('stores dates, width, height and the offset within the lane, at least 20 px down', () => {
    const p = cardBoard('2025-03-03', '2025-03-30')
    const t = addCard(p, 't', { start: '2025-03-04', y: 60, xOffset: 5 })
    const grid = boardGrid(p)
    resizeCard(p, 't', { x: grid.dateToX('2025-03-04'), y: 300 + 90, width: 3 * 100 - 12 + 20, height: 180 }, 300)
    expect(t).toMatchObject({ start: '2025-03-04', deadline: '2025-03-06', width: 288, height: 180, xOffset: 0, y: 90 })
    resizeCard(p, 't', { x: grid.dateToX('2025-03-04'), y: 305, width: 88, height: 180 }, 300)
    expect(t).toMatchObject({ deadline: '2025-03-04', y: 20 })
  })

  it.each([
    ['pushes overlapping cards down when stacking is off', false, 40 + 156 + 12],
    ['leaves them for the stack layout when stacking is on', true, 40],
  ])('%s', (_, stackCards, otherY) => {
    const p = cardBoard('2025-03-03', '2025-03-30', { stackCards })
    addCard(p, 't', { start: '2025-03-03', y: 40 })
    const other = addCard(p, 'o', { start: '2025-03-05', y: 40 })
    const grid = boardGrid(p)
    resizeCard(p, 't', { x: grid.dateToX('2025-03-03'), y: 40, width: 3 * 100 - 12, height: 156 }, 0)
    expect(other.y).toBe(otherY)
  })

  it('ignores an unknown task', () => {
    const p = cardBoard('2025-03-03', '2025-03-30')
    const before = structuredClone(p)
    resizeCard(p, 'missing', { x: 6, y: 40, width: 88, height: 156 }, 0)
    expect(p).toEqual(before)
  })
})
