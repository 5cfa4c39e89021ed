import { countWorkdays, daysBetween, periodEnd, type DateString } from '../model/dates'
import type { Project } from '../model/schema'

export type PeriodMode = 'end' | 'days' | 'weeks'

export interface PeriodInput {
  start: DateString
  mode: PeriodMode
  /** Days or weeks, by the mode; one value shared by both. */
  count: number
  endDate: DateString
  workdaysOnly: boolean
}

export interface Period {
  end: DateString
  calendarDays: number
  workingDays: number
}

export const maxCount = 520
/** The longest period a project may be given here: ten years of calendar days. */
export const maxCalendarDays = 3651

export const periodMessage = 'Angiv navn og en periode på højst 10 år'
export const containMessage = 'Perioden skal rumme alle eksisterende opgaver'

/** The period's end and its length; working days are always counted with the workweek. */
export function computePeriod({ start, mode, count, endDate, workdaysOnly }: PeriodInput, workweek: readonly number[]): Period {
  let end = endDate
  if (mode === 'days') end = periodEnd(start, count, workdaysOnly, workweek)
  else if (mode === 'weeks') end = periodEnd(start, count * (workdaysOnly ? workweek.length : 7), workdaysOnly, workweek)
  return { end, calendarDays: daysBetween(start, end) + 1, workingDays: countWorkdays(start, end, workweek) }
}

/** The count from the field's text, clamped to 1..520; an empty field counts as 0. */
export function countValue(text: string): number {
  return Math.min(maxCount, Math.max(1, Number(text) || 0))
}

/** The form's own refusal, or '' when the project may be stored; `original` is the edited project as the dialog opened it. */
export function projectFormError(name: string, start: DateString, period: Period, original?: Pick<Project, 'tasks'>): string {
  if (name.trim() === '' || period.calendarDays < 1 || period.calendarDays > maxCalendarDays) return periodMessage
  if (original?.tasks.some((task) => task.start < start || task.deadline > period.end)) return containMessage
  return ''
}
