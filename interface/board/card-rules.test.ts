import { describe, expect, it } from 'vitest'
import { boardGrid } from '../model/geometry'
import { createDefaultSettings, createPhase, createProject, createTask } from '../model/factories'
import { parseWorkspace, type BoardSettings, type Project, type Task, type TaskStatus } from '../model/schema'
import { reorderStack, stackMembers } from '../model/stacks'
import {
  commitCardSize,
  currentDays,
  daysForWidth,
  daysText,
  keyboardStretchDays,
  longestStretch,
  moveDownTarget,
  spanForRect,
  statusText,
} from './card-rules'

// Day width 100 ("month"); 2025-03-03 is a Monday, 2025-03-07 a Friday, 2025-03-08 a Saturday.
function board(start: string, end: string, settings: Partial<BoardSettings> = {}): Project {
  const p = createProject('Kort', start, end)
  Object.assign(p.board, { resolution: 'month' }, settings)
  p.phases = [Object.assign(createPhase('A'), { id: 'A' })]
  return p
}

function card(p: Project, id: string, fields: Partial<Task> = {}): Task {
  const t = Object.assign(createTask(p, 'A', p.start), { id }, fields)
  if (fields.start && !fields.deadline) t.deadline = fields.start
  p.tasks.push(t)
  return t
}

function valid(p: Project): boolean {
  const settings = Object.assign(createDefaultSettings(), { onboarded: true })
  try {
    parseWorkspace({ schemaVersion: 1, projects: [p], folders: [], settings })
    return true
  } catch {
    return false
  }
}

describe('statusText', () => {
  it.each<[TaskStatus, boolean, string]>([
    ['completed', false, 'Afsluttet'],
    ['completed', true, 'Afsluttet'],
    ['todo', true, 'Afventer'],
    ['progress', true, 'Afventer'],
    ['blocked', false, 'Afventer'],
    ['progress', false, 'I gang'],
    ['delayed', false, 'Forsinket'],
    ['todo', false, 'Planlagt'],
  ])('%s, blocked %s: %s', (status, blocked, text) => {
    expect(statusText(status, blocked)).toBe(text)
  })

  it('counts days in Danish', () => {
    expect([daysText(1), daysText(2), daysText(14)]).toEqual(['1 dag', '2 dage', '14 dage'])
  })
})

describe('stretch arithmetic', () => {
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

  it('limits a stretch to the visible days from the start, never below one day', () => {
    const p = board('2025-03-03', '2025-03-16', { weekends: false })
    expect(longestStretch(p, { start: '2025-03-10' })).toBe(5 * 100 - 12)
    expect(longestStretch(p, { start: '2025-03-14' })).toBe(88)
    // A start on the hidden last weekend leaves no visible room; one day stays allowed.
    expect(longestStretch(p, { start: '2025-03-16' })).toBe(88)
    expect(longestStretch(undefined, { start: '2025-03-10' })).toBe(3_000_000)
  })

  it.each([
    ['ArrowRight grows by a day', '2025-03-04', '2025-03-05', 'ArrowRight', 3],
    ['ArrowLeft shrinks by a day', '2025-03-04', '2025-03-05', 'ArrowLeft', 1],
    ['ArrowLeft on one day does nothing', '2025-03-04', '2025-03-04', 'ArrowLeft', null],
    ['ArrowRight at the last visible day does nothing', '2025-03-13', '2025-03-14', 'ArrowRight', null],
    ['ArrowRight on a Friday reaches Monday', '2025-03-07', '2025-03-07', 'ArrowRight', 2],
  ] as const)('%s', (_, start, deadline, key, days) => {
    const p = board('2025-03-03', '2025-03-16', { weekends: false })
    expect(keyboardStretchDays(p, { start, deadline }, key)).toBe(days)
  })

  it('maps a drawn rectangle to whole visible days, skipping hidden weekends', () => {
    const p = board('2025-03-03', '2025-03-16', { weekends: false })
    const grid = boardGrid(p)
    const friday = grid.dateToX('2025-03-07')
    expect(spanForRect(p, { x: friday, width: 2 * 100 - 12 })).toEqual({ start: '2025-03-07', deadline: '2025-03-10' })
    expect(spanForRect(p, { x: friday, width: 30 * 100 })).toEqual({ start: '2025-03-07', deadline: '2025-03-14' })
    expect(currentDays(p, { start: '2025-03-07', deadline: '2025-03-10' })).toBe(2)
  })

  it('never puts a start after a project end that falls on a hidden weekend', () => {
    const p = board('2025-03-03', '2025-03-15', { weekends: false })
    const t = card(p, 't', { start: '2025-03-15', deadline: '2025-03-15', y: 40 })
    const grid = boardGrid(p)
    expect(grid.xToDate(grid.dateToX(p.end))).toBe('2025-03-17')
    commitCardSize(p, 't', { x: grid.dateToX(t.start), y: 40, width: 88, height: 200 }, 0)
    expect(t).toMatchObject({ start: '2025-03-14', deadline: '2025-03-14', height: 200 })
    expect(valid(p)).toBe(true)
  })

  it('stores dates, width, height and the offset within the lane, at least 20 px down', () => {
    const p = board('2025-03-03', '2025-03-30')
    const t = card(p, 't', { start: '2025-03-04', y: 60, xOffset: 5 })
    const grid = boardGrid(p)
    commitCardSize(p, 't', { x: grid.dateToX('2025-03-04'), y: 300 + 90, width: 3 * 100 - 12 + 20, height: 180 }, 300)
    expect(t).toMatchObject({ start: '2025-03-04', deadline: '2025-03-06', width: 288, height: 180, xOffset: 0, y: 90 })
    commitCardSize(p, 't', { x: grid.dateToX('2025-03-04'), y: 305, width: 88, height: 180 }, 300)
    expect(t).toMatchObject({ deadline: '2025-03-04', y: 20 })
  })

  it.each([
    ['pushes overlapping cards down when stacking is off', false, 40 + 156 + 12],
    ['leaves them for the stack layout when stacking is on', true, 40],
  ])('%s', (_, stackCards, otherY) => {
    const p = board('2025-03-03', '2025-03-30', { stackCards })
    card(p, 't', { start: '2025-03-03', y: 40 })
    const other = card(p, 'o', { start: '2025-03-05', y: 40 })
    const grid = boardGrid(p)
    commitCardSize(p, 't', { x: grid.dateToX('2025-03-03'), y: 40, width: 3 * 100 - 12, height: 156 }, 0)
    expect(other.y).toBe(otherY)
  })

  it('ignores an unknown task', () => {
    const p = board('2025-03-03', '2025-03-30')
    const before = structuredClone(p)
    commitCardSize(p, 'missing', { x: 6, y: 40, width: 88, height: 156 }, 0)
    expect(p).toEqual(before)
  })
})

describe('stack order menu', () => {
  // Stored orders and y mixed, keys tied, ids that sort one way by code unit and the other way by collation.
  function mixedStack(): Project {
    const p = board('2025-03-03', '2025-03-30', { stackCards: true, hideCompleted: true })
    card(p, 'm', { stackOrder: null, y: 40 })
    card(p, 'B', { stackOrder: 1 })
    card(p, 'a', { stackOrder: 1, status: 'completed', completedAt: '2025-03-03T10:00:00.000Z' })
    card(p, 'k', { stackOrder: 0 })
    card(p, 'N', { stackOrder: null, y: 40 })
    card(p, 'd', { stackDetached: true, stackOrder: 0 })
    card(p, 'e', { start: '2025-03-04', stackOrder: 0 })
    return p
  }
  const rows = (p: Project) => stackMembers(p, p.tasks[0]).map((t) => t.id)

  it('moves the row the menu shows by one place, whichever button, in the order it reads back', () => {
    const shown = rows(mixedStack())
    expect(shown).toEqual(['k', 'a', 'B', 'm', 'N'])
    for (let index = 0; index < shown.length; index++) {
      for (const [button, other] of [
        ['op', index - 1],
        ['ned', index + 1],
      ] as const) {
        if (other < 0 || other >= shown.length) continue
        const p = mixedStack()
        const list = stackMembers(p, p.tasks[0])
        reorderStack(p, shown[index], button === 'op' ? shown[other] : moveDownTarget(list, index))
        const expected = [...shown]
        ;[expected[index], expected[other]] = [expected[other], expected[index]]
        expect(rows(p), `${button} on ${shown[index]}`).toEqual(expected)
        expect(p.tasks.filter((t) => t.id === 'd' || t.id === 'e').map((t) => t.stackOrder)).toEqual([0, 0])
      }
    }
  })

  it('moves a row down by placing it before the card two below, or at the end', () => {
    const stack = [{ id: 'a' }, { id: 'b' }, { id: 'c' }]
    expect([moveDownTarget(stack, 0), moveDownTarget(stack, 1)]).toEqual(['c', null])
  })
})
