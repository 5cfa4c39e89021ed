import { daysBetween, type DateString } from '../model/dates'
import { blockedTasks, progressPercent } from '../model/rules'
import type { Milestone, Phase, Project, Task } from '../model/schema'

export type Health = 'delayed' | 'at-risk' | 'on-track'

export interface PhaseFigures {
  phase: Phase
  total: number
  completed: number
  percent: number
}

export interface OverviewFigures {
  total: number
  completed: number
  inProgress: number
  blocked: number
  overdue: number
  progress: number
  daysLeft: number
  health: Health
  nextMilestone: Milestone | null
  phases: PhaseFigures[]
  nextTasks: Task[]
}

export const nextTaskLimit = 7

/** Every figure of the overview for `day`; filter, search and hidden completed tasks play no part. */
export function overviewFigures(project: Project, day: DateString): OverviewFigures {
  const { tasks } = project
  const blocked = blockedTasks(project)
  let completed = 0
  let inProgress = 0
  let overdue = 0
  const byPhase = new Map<string, Task[]>()
  for (const task of tasks) {
    if (task.status === 'completed') completed += 1
    else if (task.deadline < day) overdue += 1
    if (task.status === 'progress') inProgress += 1
    const list = byPhase.get(task.phaseId)
    if (list) list.push(task)
    else byPhase.set(task.phaseId, [task])
  }
  let nextMilestone: Milestone | null = null
  for (const milestone of project.milestones) {
    if (milestone.date >= day && (nextMilestone === null || milestone.date < nextMilestone.date)) nextMilestone = milestone
  }
  const phases = project.phases.map((phase) => {
    const own = byPhase.get(phase.id) ?? []
    return { phase, total: own.length, completed: own.filter((task) => task.status === 'completed').length, percent: progressPercent(own) }
  })
  // Array sort is stable, so equal deadlines keep the project's order.
  const nextTasks = tasks
    .filter((task) => task.status !== 'completed')
    .sort((a, b) => (a.deadline < b.deadline ? -1 : a.deadline > b.deadline ? 1 : 0))
    .slice(0, nextTaskLimit)
  return {
    total: tasks.length,
    completed,
    inProgress,
    blocked: blocked.size,
    overdue,
    progress: progressPercent(tasks),
    daysLeft: daysBetween(day, project.end),
    health: overdue > 0 ? 'delayed' : blocked.size > 0 ? 'at-risk' : 'on-track',
    nextMilestone,
    phases,
    nextTasks,
  }
}
