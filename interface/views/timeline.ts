import { daysBetween } from '../model/dates'
import type { Project, Task } from '../model/schema'

/** The days of the project, both ends included. */
export function timelineDays(project: Pick<Project, 'start' | 'end'>): number {
  return daysBetween(project.start, project.end) + 1
}

/** The day indexes that carry a date label: every step of max(1, ceil(n / 20)) days from day 0, so never more than 20. */
export function timelineLabelDays(n: number): number[] {
  const step = Math.max(1, Math.ceil(n / 20))
  const days: number[] = []
  for (let i = 0; i < n; i += step) days.push(i)
  return days
}

/** At least 36 px a day beside the 260 px title column. */
export function ganttMinWidth(n: number): number {
  return Math.max(900, n * 36 + 260)
}

/** A task's bar in percent of the track: from its start through its deadline. */
export function timelineBar(project: Pick<Project, 'start' | 'end'>, task: Pick<Task, 'start' | 'deadline'>): { left: number; width: number } {
  const n = timelineDays(project)
  const d = daysBetween(project.start, task.start)
  const e = daysBetween(task.start, task.deadline)
  return { left: (d / n) * 100, width: (Math.max(1, e + 1) / n) * 100 }
}
