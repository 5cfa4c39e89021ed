import { getISOWeek } from 'date-fns'
import { afterEach, describe, expect, it, vi } from 'vitest'
import {
  addDays,
  countWorkdays,
  daysBetween,
  formatLocalDate,
  formatShortDate,
  daysInMonth,
  isLeapYear,
  isoWeek,
  localNoon,
  utcNoon,
  periodEnd,
  today,
  weekLanes,
} from './dates'
import type { Task } from './schema'

afterEach(() => {
  vi.useRealTimers()
  vi.unstubAllEnvs()
})

describe('addDays and daysBetween', () => {
  it.each([
    ['2024-02-28', 1, '2024-02-29'],
    ['2024-03-31', -31, '2024-02-29'],
    ['2024-12-31', 1, '2025-01-01'],
    ['2024-05-05', 0, '2024-05-05'],
    ['0000-01-01', 365, '0000-12-31'],
    ['0001-01-01', -1, '0000-12-31'],
    ['2024-01-01', 3650, '2033-12-29'],
  ])('addDays(%s, %i) is %s', (day, n, expected) => {
    expect(addDays(day, n)).toBe(expected)
    expect(daysBetween(day, expected)).toBe(n)
    expect(daysBetween(expected, day)).toBe(0 - n)
  })

  it.each(['Europe/Copenhagen', 'America/New_York', 'Australia/Lord_Howe'])(
    'steps over daylight-saving changes one calendar day at a time in %s',
    (zone) => {
      vi.stubEnv('TZ', zone)
      const days = Array.from({ length: 400 }, (_, i) => addDays('2024-01-01', i))
      expect(new Set(days).size).toBe(400)
      days.slice(1).forEach((day, i) => expect(daysBetween(days[i], day)).toBe(1))
      expect(daysBetween('2024-01-01', '2024-12-31')).toBe(365)
    },
  )
})

describe('today and formatLocalDate', () => {
  it.each([
    // Just after local midnight far east of UTC, where UTC is still on the day before.
    ['Pacific/Kiritimati', '2024-03-10T10:30:00Z', '2024-03-11'],
    // Late evening far west of UTC, where UTC has already reached the next day.
    ['Pacific/Pago_Pago', '2024-03-10T05:00:00Z', '2024-03-09'],
    ['Europe/Copenhagen', '2024-12-31T23:30:00Z', '2025-01-01'],
    ['UTC', '2024-02-29T23:59:59Z', '2024-02-29'],
  ])('in %s at %s is %s', (zone, instant, expected) => {
    vi.stubEnv('TZ', zone)
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(new Date(instant))
    expect(today()).toBe(expected)
  })

  it('pads month and day but writes the year as a plain number', () => {
    expect(formatLocalDate(new Date(2024, 0, 5, 23, 59))).toBe('2024-01-05')
    const early = new Date(2024, 6, 9)
    early.setFullYear(987)
    expect(formatLocalDate(early)).toBe('987-07-09')
  })
})

describe('periodEnd', () => {
  it.each<[string, number, boolean, number[] | undefined, string]>([
    ['2024-06-03', 5, true, [1, 2, 3, 4, 5], '2024-06-07'], // Monday to Friday
    ['2024-06-08', 1, true, undefined, '2024-06-10'], // a Saturday start waits for Monday
    ['2024-06-07', 2, true, undefined, '2024-06-10'],
    ['2024-06-03', 0, false, undefined, '2024-06-03'],
    ['2024-06-03', -4, true, undefined, '2024-06-03'],
    ['2024-06-03', 10, false, undefined, '2024-06-12'],
    ['2024-06-03', 2.5, false, undefined, '2024-06-05'],
    ['2024-06-03', 3, true, [0], '2024-06-23'], // Sundays only
    ['2024-06-03', 3, true, [3, 3, 3], '2024-06-19'],
    ['2024-01-01', 2610, true, undefined, '2033-12-30'], // ten years of weekdays
    ['2024-06-03', 3, true, [], '2024-06-03'], // no working weekday: the start, not an endless walk
    ['2024-06-03', 3, true, [7, -1, 1.5], '2024-06-03'],
    ['2024-06-03', Infinity, true, undefined, '2024-06-03'], // a count that is not finite counts as 1
    ['2024-06-08', Number.NaN, true, undefined, '2024-06-10'],
    ['2024-06-03', -Infinity, false, undefined, '2024-06-03'],
    ['ingen dag', 3, true, undefined, 'ingen dag'],
  ])('periodEnd(%s, %d, %s, %j) is %s', (start, n, workdaysOnly, workweek, expected) => {
    expect(periodEnd(start, n, workdaysOnly, workweek)).toBe(expected)
  })

  it('matches a day-by-day walk for many starts, counts and working weeks', () => {
    const walk = (start: string, n: number, week: number[]) => {
      let day = start
      let counted = 0
      for (;;) {
        if (week.includes(new Date(`${day}T12:00:00Z`).getUTCDay())) counted += 1
        if (counted >= Math.max(1, n)) return day
        day = addDays(day, 1)
      }
    }
    for (const week of [[1, 2, 3, 4, 5], [6], [0, 3], [1, 2, 3, 4, 5, 6, 0]]) {
      for (let offset = 0; offset < 7; offset += 1) {
        for (const n of [1, 2, 5, 6, 7, 8, 13, 30]) {
          const start = addDays('2024-06-03', offset)
          expect(periodEnd(start, n, true, week), `${start} ${n} ${week}`).toBe(walk(start, n, week))
        }
      }
    }
  })
})

describe('countWorkdays', () => {
  it.each<[string, string, number[] | undefined, number]>([
    ['2024-06-03', '2024-06-09', undefined, 5],
    ['2024-06-08', '2024-06-09', undefined, 0],
    ['2024-06-03', '2024-06-03', undefined, 1],
    ['2024-06-09', '2024-06-03', undefined, 0],
    ['2024-06-03', '2024-06-30', [6, 0], 8],
    ['2024-01-01', '2024-12-31', undefined, 262],
  ])('from %s to %s with %j is %i', (a, b, workweek, expected) => {
    expect(countWorkdays(a, b, workweek)).toBe(expected)
  })
})

describe('formatShortDate', () => {
  it.each([
    ['2024-01-05', undefined, '5. jan.'],
    ['2024-01-05', 'da-DK', '5. jan.'],
    ['2024-01-05', 'en-GB', '5 Jan'],
    ['2024-01-05', 'en-US', 'Jan 5'],
  ])('%s in %s is %s', (day, locale, expected) => {
    expect(formatShortDate(day, locale)).toBe(expected)
  })

  it('keeps the day far west of UTC', () => {
    vi.stubEnv('TZ', 'Pacific/Pago_Pago')
    expect(formatShortDate('2024-03-01', 'en-GB')).toBe('1 Mar')
  })
})

describe('isoWeek', () => {
  it.each([
    ['2021-01-03', 53],
    ['2021-01-04', 1],
    ['2024-12-30', 1],
    ['2026-12-31', 53],
    ['2027-01-01', 53],
    ['2027-01-04', 1],
    ['2027-12-30', 52],
    ['2020-12-31', 53],
    ['2019-12-30', 1],
  ])('%s is week %i', (day, week) => {
    expect(isoWeek(day)).toBe(week)
  })

  it('agrees with date-fns on every day from 1995 to 2035', () => {
    for (let day = '1995-01-01'; day <= '2035-12-31'; day = addDays(day, 1)) {
      const [y, m, d] = day.split('-').map(Number)
      if (isoWeek(day) !== getISOWeek(new Date(y, m - 1, d, 12))) expect.fail(`week of ${day}`)
    }
  })
})

describe('weekLanes', () => {
  const task = (id: string, start: string, deadline: string) => ({ id, start, deadline }) as Task
  const lanes = (tasks: Task[], weekStart = '2024-06-03') =>
    weekLanes(tasks, weekStart).map(({ task: t, ...item }) => ({ id: t.id, ...item }))

  it('spans a task over the whole week with both continuation flags', () => {
    expect(lanes([task('a', '2024-05-20', '2024-06-20')])).toEqual([
      { id: 'a', from: 0, to: 6, row: 0, continuesBefore: true, continuesAfter: true },
    ])
  })

  it('leaves out tasks outside the week and keeps those touching its ends', () => {
    const result = lanes([
      task('before', '2024-05-01', '2024-06-02'),
      task('first', '2024-05-01', '2024-06-03'),
      task('last', '2024-06-09', '2024-07-01'),
      task('after', '2024-06-10', '2024-06-11'),
    ])
    expect(result.map((item) => [item.id, item.from, item.to, item.continuesBefore, item.continuesAfter])).toEqual([
      ['first', 0, 0, true, false],
      ['last', 6, 6, false, true],
    ])
  })

  it.each([
    ['two tasks on one day take two rows', [task('b', '2024-06-04', '2024-06-04'), task('a', '2024-06-04', '2024-06-04')], [['a', 0], ['b', 1]]],
    ['a task starting the day after another ends shares its row', [task('a', '2024-06-03', '2024-06-04'), task('b', '2024-06-05', '2024-06-06')], [['a', 0], ['b', 0]]],
    ['tasks that touch on one day take two rows', [task('a', '2024-06-03', '2024-06-04'), task('b', '2024-06-04', '2024-06-06')], [['a', 0], ['b', 1]]],
    ['the longer span is placed first', [task('short', '2024-06-03', '2024-06-03'), task('long', '2024-06-03', '2024-06-07')], [['long', 0], ['short', 1]]],
    [
      'a later task falls back into the first free row',
      [task('a', '2024-06-03', '2024-06-03'), task('b', '2024-06-03', '2024-06-05'), task('c', '2024-06-04', '2024-06-04')],
      [['b', 0], ['a', 1], ['c', 1]],
    ],
  ])('%s', (_name, tasks, expected) => {
    expect(lanes(tasks).map((item) => [item.id, item.row])).toEqual(expected)
  })
})

describe('calendar facts', () => {
  it.each([
    [2024, 2, true, 29],
    [2023, 2, false, 28],
    [1900, 2, false, 28],
    [2000, 2, true, 29],
    [2023, 4, false, 30],
    [2023, 12, false, 31],
  ])('%i-%i: leap %s, %i days', (year, month, leap, days) => {
    expect(isLeapYear(year)).toBe(leap)
    expect(daysInMonth(year, month)).toBe(days)
  })

  it.each(['Pacific/Pago_Pago', 'Pacific/Kiritimati'])('keeps the day at noon in %s, also for a year below 100', (zone) => {
    vi.stubEnv('TZ', zone)
    for (const [day, y, m, d] of [['2024-03-01', 2024, 2, 1], ['0050-12-31', 50, 11, 31]] as const) {
      const local = localNoon(day)
      expect([local.getFullYear(), local.getMonth(), local.getDate(), local.getHours()]).toEqual([y, m, d, 12])
      expect(utcNoon(day).toISOString()).toBe(`${day}T12:00:00.000Z`)
    }
  })
})
