import { describe, expect, it } from 'vitest'
import { addCard, cardBoard } from '../model/edits/card-fixtures'
import type { Project, TaskStatus } from '../model/schema'
import { reorderStack, stackMembers } from '../model/stacks'
import { currentDays, daysText, keyboardStretchDays, longestStretch, moveDownTarget, statusText } from './card-rules'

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
  it('limits a stretch to the visible days from the start, never below one day', () => {
    const p = cardBoard('2025-03-03', '2025-03-16', { weekends: false })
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
    const p = cardBoard('2025-03-03', '2025-03-16', { weekends: false })
    expect(keyboardStretchDays(p, { start, deadline }, key)).toBe(days)
  })

  it('counts the days a card covers from its dates, hidden weekends left out', () => {
    const p = cardBoard('2025-03-03', '2025-03-16', { weekends: false })
    expect(currentDays(p, { start: '2025-03-07', deadline: '2025-03-10' })).toBe(2)
  })
})

describe('stack order menu', () => {
  // Stored orders and y mixed, keys tied, ids that sort one way by code unit and the other way by collation.
  function mixedStack(): Project {
    const p = cardBoard('2025-03-03', '2025-03-30', { stackCards: true, hideCompleted: true })
    addCard(p, 'm', { stackOrder: null, y: 40 })
    addCard(p, 'B', { stackOrder: 1 })
    addCard(p, 'a', { stackOrder: 1, status: 'completed', completedAt: '2025-03-03T10:00:00.000Z' })
    addCard(p, 'k', { stackOrder: 0 })
    addCard(p, 'N', { stackOrder: null, y: 40 })
    addCard(p, 'd', { stackDetached: true, stackOrder: 0 })
    addCard(p, 'e', { start: '2025-03-04', stackOrder: 0 })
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
