import { describe, expect, it } from 'vitest'
import { addDays } from '../model/dates'
import { computePeriod, containMessage, countValue, periodMessage, projectFormError, type PeriodInput } from './project-period'

const monFri = [1, 2, 3, 4, 5]
// 2025-03-03 is a Monday, 2025-03-08 a Saturday.
const base: PeriodInput = { start: '2025-03-03', mode: 'end', count: 4, endDate: '2025-03-30', workdaysOnly: false }

describe('computePeriod', () => {
  it.each<[string, Partial<PeriodInput>, readonly number[], string, number, number]>([
    ['by end date', {}, monFri, '2025-03-30', 28, 20],
    ['10 days from a Monday', { mode: 'days', count: 10 }, monFri, '2025-03-12', 10, 8],
    ['10 working days from a Monday', { mode: 'days', count: 10, workdaysOnly: true }, monFri, '2025-03-14', 12, 10],
    ['2 weeks', { mode: 'weeks', count: 2 }, monFri, '2025-03-16', 14, 10],
    ['2 weeks of working days', { mode: 'weeks', count: 2, workdaysOnly: true }, monFri, '2025-03-14', 12, 10],
    ['4 weeks of working days: the 20th working day', { mode: 'weeks', count: 4, workdaysOnly: true }, monFri, '2025-03-28', 26, 20],
    ['weeks of a three-day workweek', { mode: 'weeks', count: 2, workdaysOnly: true }, [1, 3, 5], '2025-03-14', 12, 6],
    ['working days from a Saturday start', { start: '2025-03-08', mode: 'days', count: 1, workdaysOnly: true }, monFri, '2025-03-10', 3, 1],
    ['calendar days from a Saturday start', { start: '2025-03-08', mode: 'days', count: 3 }, monFri, '2025-03-10', 3, 1],
    ['an end before the start', { endDate: '2025-03-01' }, monFri, '2025-03-01', -1, 0],
    ['an end on the start', { endDate: '2025-03-03' }, monFri, '2025-03-03', 1, 1],
  ])('%s', (_, input, workweek, end, calendarDays, workingDays) => {
    expect(computePeriod({ ...base, ...input }, workweek)).toEqual({ end, calendarDays, workingDays })
  })
})

describe('countValue', () => {
  it.each([
    ['', 1],
    ['0', 1],
    ['-4', 1],
    ['7', 7],
    ['520', 520],
    ['999', 520],
  ])('%j gives %s', (text, count) => {
    expect(countValue(text)).toBe(count)
  })
})

describe('projectFormError', () => {
  const period = (calendarDays: number) => ({ end: addDays(base.start, calendarDays - 1), calendarDays, workingDays: 0 })
  const project = { tasks: [{ start: '2025-03-05', deadline: '2025-03-30' }] } as Parameters<typeof projectFormError>[3]

  it.each<[string, string, number, boolean, string]>([
    ['a name and a period', 'Plan', 28, false, ''],
    ['a name of spaces', '   ', 28, false, periodMessage],
    ['an end before the start', 'Plan', 0, false, periodMessage],
    ['3651 calendar days: ten years', 'Plan', 3651, false, ''],
    ['one day more', 'Plan', 3652, false, periodMessage],
    ['an edit holding every task', 'Plan', 28, true, ''],
    ['an edit ending before a task', 'Plan', 27, true, containMessage],
  ])('%s', (_, name, days, editing, message) => {
    expect(projectFormError(name, base.start, period(days), editing ? project : undefined)).toBe(message)
  })

  it('refuses a task starting before the new start', () => {
    expect(projectFormError('Plan', '2025-03-06', period(40), project)).toBe(containMessage)
  })
})
