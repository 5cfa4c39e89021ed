import { describe, expect, it } from 'vitest'
import { addDays, daysBetween } from './dates'
import { createProject } from './factories'
import { boardDayWidth, boardGrid, cardWidth, dateToX, visibleDays, xToDate } from './geometry'
import type { BoardSettings, Project } from './schema'

// 2024-05-13 is a Monday.
function project(board: Partial<BoardSettings> = {}, start = '2024-05-13', end = '2024-05-19'): Project {
  const p = createProject('Geometri', start, end)
  Object.assign(p.board, board)
  return p
}

describe('boardDayWidth', () => {
  it.each([
    [{ resolution: 'day' }, 240],
    [{ resolution: 'week' }, 160],
    [{ resolution: 'month' }, 100],
    [{ resolution: 'week', dayWidth: 50 }, 100],
    [{ resolution: 'week', dayWidth: 18 }, 100],
    [{ resolution: 'month', dayWidth: 300 }, 300],
    [{ resolution: 'day', dayWidth: 100 }, 100],
  ] as const)('%o gives %d px', (board, width) => {
    expect(boardDayWidth(project(board))).toBe(width)
  })
})

describe('day grid', () => {
  const hidden = project({ weekends: false, resolution: 'month' })
  const shown = project({ weekends: true, resolution: 'month' })

  it('leaves Saturdays and Sundays out only when weekends are hidden', () => {
    expect(visibleDays(hidden)).toEqual(['2024-05-13', '2024-05-14', '2024-05-15', '2024-05-16', '2024-05-17'])
    expect(visibleDays(shown)).toHaveLength(7)
    expect(visibleDays(project({ weekends: false }, '2024-05-18', '2024-05-19'))).toEqual([])
  })

  it('follows a project changed in place: period, weekends and day width', () => {
    const changing = project({ weekends: true, resolution: 'month' })
    expect(boardGrid(changing).days).toHaveLength(7)
    changing.end = '2024-05-26'
    expect(boardGrid(changing).days).toHaveLength(14)
    changing.board.weekends = false
    expect(boardGrid(changing).days).toHaveLength(10)
    changing.board.dayWidth = 300
    expect(boardGrid(changing).dateToX('2024-05-14')).toBe(306)
    expect(boardGrid(project({ weekends: false, resolution: 'month' }, '2024-05-13', '2024-05-26')).dayWidth).toBe(100)
  })

  it('agrees with a day-by-day walk across month, leap-day and year boundaries', () => {
    for (const [start, end] of [
      ['2023-12-20', '2025-03-10'],
      ['0000-02-27', '0001-01-02'],
      ['9999-12-25', '9999-12-31'],
    ]) {
      for (const weekends of [true, false]) {
        const expected: string[] = []
        for (let i = 0; i <= daysBetween(start, end); i++) {
          const day = addDays(start, i)
          const weekday = new Date(`${day}T12:00:00Z`).getUTCDay()
          if (weekends || (weekday !== 0 && weekday !== 6)) expected.push(day)
        }
        expect(visibleDays(project({ weekends }, start, end))).toEqual(expected)
      }
    }
    expect(visibleDays(project({}, '2024-05-14', '2024-05-13'))).toEqual([])
  })

  it.each([
    ['first day', '2024-05-13', 6],
    ['Friday', '2024-05-17', 406],
    ['hidden Saturday maps to the next visible column', '2024-05-18', 506],
    ['hidden Sunday', '2024-05-19', 506],
    ['before the start', '2024-05-01', 6],
    ['after the end', '2024-06-30', 506],
  ])('dateToX of the %s', (_, day, x) => {
    expect(dateToX(hidden, day)).toBe(x)
  })

  it.each([
    ['one weekday at the floor width', { start: '2024-05-14', deadline: '2024-05-14' }, hidden, 88],
    ['only a hidden weekend', { start: '2024-05-18', deadline: '2024-05-19' }, hidden, 88],
    ['only a hidden weekend, wide days', { start: '2024-05-18', deadline: '2024-05-19' }, project({ weekends: false, dayWidth: 300 }), 288],
    ['Friday to Sunday, weekend hidden', { start: '2024-05-17', deadline: '2024-05-19' }, project({ weekends: false, dayWidth: 300 }), 288],
    ['Friday to Sunday, weekend shown', { start: '2024-05-17', deadline: '2024-05-19' }, project({ dayWidth: 300 }), 888],
    ['a whole week, weekend hidden', { start: '2024-05-13', deadline: '2024-05-19' }, project({ weekends: false, resolution: 'day' }), 1188],
  ] as const)('cardWidth of %s', (_, span, p, width) => {
    expect(cardWidth(p, span)).toBe(width)
  })

  it.each([
    ['the first day', '2024-05-13', 5],
    ['a hidden Saturday', '2024-05-18', 0],
    ['a day before the start', '2024-05-01', 5],
    ['the last visible day', '2024-05-17', 1],
  ])('daysFrom %s', (_, day, count) => {
    expect(boardGrid(hidden).daysFrom(day)).toBe(count)
  })

  it('xToDate inverts dateToX for every visible day', () => {
    for (const p of [hidden, shown, project({ resolution: 'day', weekends: false }, '2024-02-26', '2024-03-08')]) {
      for (const day of visibleDays(p)) expect(xToDate(p, dateToX(p, day))).toBe(day)
    }
  })

  it.each([
    ['0', 0, '2024-05-13'],
    ['a negative x', -5000, '2024-05-13'],
    ['just before half a column', 55.99, '2024-05-13'],
    ['exactly half a column (rounds up)', 56, '2024-05-14'],
    ['the last column', 406, '2024-05-17'],
    ['one column past the end (Monday after)', 506, '2024-05-20'],
    ['two columns past the end', 606, '2024-05-21'],
    ['six columns past the end (skips a weekend)', 1006, '2024-05-27'],
  ])('xToDate with hidden weekends at %s', (_, x, day) => {
    expect(xToDate(hidden, x)).toBe(day)
  })

  it('continues past the end through weekends when they are shown', () => {
    expect(xToDate(shown, 7 * 100 + 6)).toBe('2024-05-20')
    expect(xToDate(shown, 600 * 100 + 6)).toBe('2026-01-03')
  })

  it('continues from the end when no day is visible', () => {
    const weekendOnly = project({ weekends: false, resolution: 'month' }, '2024-05-18', '2024-05-19')
    expect(xToDate(weekendOnly, 0)).toBe('2024-05-20')
    expect(xToDate(weekendOnly, 506)).toBe('2024-05-27')
  })

  it.each([
    ['huge', 1e300, '9999-12-31'],
    ['the largest number', Number.MAX_VALUE, '9999-12-31'],
    ['infinity', Infinity, '9999-12-31'],
    ['hugely negative', -1e300, '2024-05-13'],
    ['not a number', NaN, '2024-05-13'],
  ])('xToDate ends for a %s x', (_, x, day) => {
    expect(xToDate(hidden, x)).toBe(day)
    expect(xToDate(shown, x)).toBe(day)
  })

  it('agrees with a day-by-day walk past the end', () => {
    const isWeekend = (day: string) => [0, 6].includes(new Date(`${day}T12:00:00Z`).getUTCDay())
    for (const end of ['2024-05-15', '2024-05-17', '2024-05-18', '2024-05-19']) {
      for (const weekends of [true, false]) {
        const p = project({ weekends, resolution: 'month' }, '2024-05-13', end)
        const days = visibleDays(p)
        let day = days.at(-1)!
        for (let i = days.length; i < days.length + 40; i++) {
          do day = addDays(day, 1)
          while (!weekends && isWeekend(day))
          expect(xToDate(p, i * 100 + 6)).toBe(day)
        }
      }
    }
  })

  it('keeps a far continuation exact', () => {
    // 10,000 weekdays after Friday 2024-05-17 is 2000 whole weeks on: Friday 2062-09-15.
    expect(xToDate(hidden, (5 + 9999) * 100 + 6)).toBe('2062-09-15')
    expect(boardGrid(hidden).xToDate((5 + 10000) * 100 + 6)).toBe('2062-09-18')
  })
})
