import { describe, expect, test } from 'vitest'
import { calendarGrid, calendarSpanTop, calendarWeekHeight, dayFromKey, stepMonth } from './calendar'

describe('calendarGrid', () => {
  test.each([
    // 1 March 2025 is a Saturday, 1 February 2026 a Sunday.
    ['2025-03', 'monday', '2025-02-24', '2025-04-06', 5, 6],
    ['2025-03', 'sunday', '2025-02-23', '2025-04-05', 6, 5],
    ['2026-02', 'sunday', '2026-02-01', '2026-03-14', 0, 14],
    ['2026-02', 'monday', '2026-01-26', '2026-03-08', 6, 8],
  ] as const)('%s with a %s start runs %s to %s', (month, firstDay, first, last, before, after) => {
    const days = calendarGrid(month, firstDay)
    expect(days).toHaveLength(42)
    expect([days[0], days[41]]).toEqual([first, last])
    const outside = days.map((day) => day.slice(0, 7) !== month)
    expect(outside.indexOf(false)).toBe(before)
    expect(outside.filter(Boolean).length).toBe(before + after)
  })
})

describe('month steps and week heights', () => {
  test.each([
    ['2025-12', 1, '2026-01'],
    ['2026-01', -1, '2025-12'],
    ['2025-03', 1, '2025-04'],
    ['0001-01', -1, '0000-12'],
  ])('%s stepped by %i is %s', (month, delta, expected) => {
    expect(stepMonth(month, delta)).toBe(expected)
  })

  test('a week without spans is 125 px; three rows make 154 px with margins 34, 62 and 90 px', () => {
    expect(calendarWeekHeight(0)).toBe(125)
    expect(calendarWeekHeight(3)).toBe(154)
    expect([0, 1, 2].map(calendarSpanTop)).toEqual([34, 62, 90])
  })
})

describe('dayFromKey', () => {
  test.each([
    ['ArrowRight crosses into the next month', 'ArrowRight', '2025-03-31', 0, '2025-04-01'],
    ['ArrowUp goes a week back across a year end', 'ArrowUp', '2025-01-03', 4, '2024-12-27'],
    ['Home goes to the first day of the week row', 'Home', '2025-03-13', 3, '2025-03-10'],
    ['End goes to the last day of the week row', 'End', '2025-03-13', 3, '2025-03-16'],
    ['any other key moves nowhere', 'Enter', '2025-03-13', 3, null],
  ])('%s', (_name, key, day, column, expected) => {
    expect(dayFromKey(key, day, column)).toBe(expected)
  })
})
