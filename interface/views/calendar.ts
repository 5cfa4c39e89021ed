import { addDays, localNoon, type DateString } from '../model/dates'
import type { WeekStart } from '../model/schema'

/** A shown month: "YYYY-MM". */
export type MonthString = string

const pad = (value: number, width = 2) => String(value).padStart(width, '0')

/** The weekday (Sunday 0) of a day at 12:00 local time. */
function localWeekday(day: DateString): number {
  return localNoon(day).getDay()
}

/** The 42 days shown for `month`: six weeks from the week start on or before its first day. */
export function calendarGrid(month: MonthString, firstDay: WeekStart): DateString[] {
  const first = `${month}-01`
  const weekday = localWeekday(first)
  const offset = firstDay === 'monday' ? (weekday + 6) % 7 : weekday
  const start = addDays(first, -offset)
  return Array.from({ length: 42 }, (_, i) => addDays(start, i))
}

/** The month `delta` months from `month`, across year ends. */
export function stepMonth(month: MonthString, delta: number): MonthString {
  const index = Number(month.slice(0, 4)) * 12 + Number(month.slice(5, 7)) - 1 + delta
  const year = Math.floor(index / 12)
  return `${pad(year, 4)}-${pad(index - year * 12 + 1)}`
}

/** The height of one row of spans in a week. */
export const calendarSpanRow = 28

/** A week's minimum height for `rows` rows of spans. */
export function calendarWeekHeight(rows: number): number {
  return Math.max(125, 70 + rows * calendarSpanRow)
}

/** A span's top margin in its row: below the day number, one row height a row. */
export function calendarSpanTop(row: number): number {
  return 34 + row * calendarSpanRow
}

export const weekdayHeads: Record<WeekStart, readonly string[]> = {
  monday: ['Man', 'Tir', 'Ons', 'Tor', 'Fre', 'Lør', 'Søn'],
  sunday: ['Søn', 'Man', 'Tir', 'Ons', 'Tor', 'Fre', 'Lør'],
}

const dayKeySteps: Record<string, (column: number) => number> = {
  ArrowLeft: () => -1,
  ArrowRight: () => 1,
  ArrowUp: () => -7,
  ArrowDown: () => 7,
  Home: (column) => -column,
  End: (column) => 6 - column,
}

/** The day a key moves the keyboard to from `day` in weekday column `column` (0 to 6), or null for any other key. */
export function dayFromKey(key: string, day: DateString, column: number): DateString | null {
  const step = dayKeySteps[key]
  return step ? addDays(day, step(column)) : null
}
