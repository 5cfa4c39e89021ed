import { comparePlain, compareText } from './collation'

/** A calendar day written YYYY-MM-DD; two of them compare chronologically as text. */
export type DateString = string

/** What a week lane reads of a task; kept structural so that dates builds on nothing of ours. */
export interface DatedItem {
  id: string
  start: DateString
  deadline: DateString
}

export interface WeekLaneItem<T extends DatedItem = DatedItem> {
  task: T
  from: number
  to: number
  row: number
  continuesBefore: boolean
  continuesAfter: boolean
}

export const DAY_MS = 86_400_000
const DEFAULT_WORKWEEK: readonly number[] = [1, 2, 3, 4, 5]

const pad2 = (value: number) => String(value).padStart(2, '0')

export function isLeapYear(year: number): boolean {
  return year % 4 === 0 && (year % 100 !== 0 || year % 400 === 0)
}

/** The number of days of `month` (1 to 12) in `year`. */
export function daysInMonth(year: number, month: number): number {
  if (month === 2) return isLeapYear(year) ? 29 : 28
  return month === 4 || month === 6 || month === 9 || month === 11 ? 30 : 31
}

// setUTCFullYear, unlike Date.UTC, does not move the years 0 to 99 into the 1900s.
/** The day at 12:00 UTC, for day arithmetic that no time zone can shift. */
export function utcNoon(day: DateString): Date {
  const date = new Date(0)
  date.setUTCFullYear(Number(day.slice(0, 4)), Number(day.slice(5, 7)) - 1, Number(day.slice(8, 10)))
  date.setUTCHours(12, 0, 0, 0)
  return date
}

/** The day at 12:00 local time, so that no time zone moves it to a neighbouring day when shown. */
export function localNoon(day: DateString): Date {
  const date = new Date(2000, 0, 1, 12)
  date.setFullYear(Number(day.slice(0, 4)), Number(day.slice(5, 7)) - 1, Number(day.slice(8, 10)))
  return date
}

function formatUtcDay(date: Date): DateString {
  return `${String(date.getUTCFullYear()).padStart(4, '0')}-${pad2(date.getUTCMonth() + 1)}-${pad2(date.getUTCDate())}`
}

function weekdayOf(day: DateString): number {
  return utcNoon(day).getUTCDay()
}

function weekdaySet(workweek: readonly number[]): boolean[] {
  const days = [false, false, false, false, false, false, false]
  for (const weekday of workweek) {
    if (Number.isInteger(weekday) && weekday >= 0 && weekday <= 6) days[weekday] = true
  }
  return days
}

export function formatLocalDate(date: Date): DateString {
  return `${date.getFullYear()}-${pad2(date.getMonth() + 1)}-${pad2(date.getDate())}`
}

export function today(): DateString {
  return formatLocalDate(new Date())
}

export function addDays(day: DateString, n: number): DateString {
  const date = utcNoon(day)
  date.setUTCDate(date.getUTCDate() + n)
  return formatUtcDay(date)
}

export function daysBetween(a: DateString, b: DateString): number {
  return Math.round((utcNoon(b).getTime() - utcNoon(a).getTime()) / DAY_MS)
}

export function periodEnd(
  start: DateString,
  n: number,
  workdaysOnly: boolean,
  workweek: readonly number[] = DEFAULT_WORKWEEK,
): DateString {
  const target = Number.isFinite(n) ? Math.max(1, n) : 1
  if (!workdaysOnly) return addDays(start, Math.ceil(target) - 1)
  const working = weekdaySet(workweek)
  let weekday = weekdayOf(start)
  // Without a working weekday, or without a weekday at all (no real start), the walk would never end.
  if (!working.includes(true) || Number.isNaN(weekday)) return start
  let offset = 0
  let counted = 0
  // Whole weeks add the same number of working days wherever they start, so a long period skips them.
  const perWeek = working.filter(Boolean).length
  const wholeWeeks = Math.max(0, Math.floor((target - 1) / perWeek) - 1)
  offset += wholeWeeks * 7
  counted += wholeWeeks * perWeek
  while (counted < target) {
    if (working[weekday]) counted += 1
    if (counted < target) {
      offset += 1
      weekday = (weekday + 1) % 7
    }
  }
  return addDays(start, offset)
}

export function countWorkdays(a: DateString, b: DateString, workweek: readonly number[] = DEFAULT_WORKWEEK): number {
  const span = daysBetween(a, b)
  if (!(span >= 0)) return 0
  const working = weekdaySet(workweek)
  let weekday = weekdayOf(a)
  let count = 0
  for (let i = 0; i <= span; i += 1) {
    if (working[weekday]) count += 1
    weekday = (weekday + 1) % 7
  }
  return count
}

interface ShortDates {
  format: Intl.DateTimeFormat
  texts: Map<DateString, string>
}

const shortDates = new Map<string, ShortDates>()
// A calendar or timeline writes the same few hundred days again at every drawing; more than this starts afresh.
const shortDateLimit = 4096

export function formatShortDate(day: DateString, locale = 'da-DK'): string {
  let entry = shortDates.get(locale)
  if (!entry) {
    entry = { format: new Intl.DateTimeFormat(locale, { day: 'numeric', month: 'short' }), texts: new Map() }
    shortDates.set(locale, entry)
  }
  let text = entry.texts.get(day)
  if (text === undefined) {
    if (entry.texts.size >= shortDateLimit) entry.texts.clear()
    text = entry.format.format(localNoon(day))
    entry.texts.set(day, text)
  }
  return text
}

/** A stored moment (ISO text or milliseconds) in the platform's da-DK date and time form. */
export function formatTimestamp(moment: string | number): string {
  return new Date(moment).toLocaleString('da-DK')
}

export function isoWeek(day: DateString): number {
  const date = utcNoon(day)
  // The week belongs to the year of its Thursday; count weeks from that year's 1 January.
  date.setUTCDate(date.getUTCDate() + 4 - (date.getUTCDay() || 7))
  const yearStart = new Date(0)
  yearStart.setUTCFullYear(date.getUTCFullYear(), 0, 1)
  yearStart.setUTCHours(12, 0, 0, 0)
  return Math.floor(Math.round((date.getTime() - yearStart.getTime()) / DAY_MS) / 7) + 1
}

export function weekLanes<T extends DatedItem>(tasks: readonly T[], weekStart: DateString): WeekLaneItem<T>[] {
  const weekEnd = addDays(weekStart, 6)
  const inWeek = tasks
    .filter((task) => task.start <= weekEnd && task.deadline >= weekStart)
    .sort((a, b) => comparePlain(a.start, b.start) || comparePlain(b.deadline, a.deadline) || compareText(a.id, b.id))
  const rowEnds: number[] = []
  return inWeek.map((task) => {
    const from = Math.max(0, daysBetween(weekStart, task.start))
    const to = Math.min(6, daysBetween(weekStart, task.deadline))
    let row = rowEnds.findIndex((end) => end < from)
    if (row === -1) row = rowEnds.length
    rowEnds[row] = to
    return {
      task,
      from,
      to,
      row,
      continuesBefore: task.start < weekStart,
      continuesAfter: task.deadline > weekEnd,
    }
  })
}
