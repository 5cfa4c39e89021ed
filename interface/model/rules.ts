import { today } from './dates'
import type { Project, Task } from './schema'

export interface TaskFilter {
  phase: string
  status: string
  priority: string
  tag: string
  overdue: boolean
  dateFrom: string
  dateTo: string
}

/** Frozen so that a caller who forgets to copy it fails loudly instead of changing every later reset. */
export const emptyFilter: Readonly<TaskFilter> = Object.freeze({
  phase: '',
  status: '',
  priority: '',
  tag: '',
  overdue: false,
  dateFrom: '',
  dateTo: '',
})

export function progressPercent(tasks: readonly Task[]): number {
  if (tasks.length === 0) return 0
  const completed = tasks.filter((task) => task.status === 'completed').length
  return Math.round((completed / tasks.length) * 100)
}

export function isBlocked(project: Pick<Project, 'tasks' | 'dependencies'>, task: Task): boolean {
  if (task.status === 'completed') return false
  if (task.status === 'blocked') return true
  return project.dependencies.some((dependency) => {
    if (dependency.target !== task.id || dependency.type === 'related') return false
    const source = project.tasks.find((candidate) => candidate.id === dependency.source)
    return source?.status !== 'completed'
  })
}

/** `isBlocked` for every task at once: one pass over the dependencies instead of one per task. */
export function blockedTasks(project: Pick<Project, 'tasks' | 'dependencies'>): Set<string> {
  const status = new Map(project.tasks.map((task) => [task.id, task.status]))
  const waiting = new Set<string>()
  for (const dependency of project.dependencies) {
    if (dependency.type !== 'related' && status.get(dependency.source) !== 'completed') waiting.add(dependency.target)
  }
  const blocked = new Set<string>()
  for (const task of project.tasks) {
    if (task.status !== 'completed' && (task.status === 'blocked' || waiting.has(task.id))) blocked.add(task.id)
  }
  return blocked
}

/** `blocked`, the project's `blockedTasks`, spares a list of many tasks a walk over the dependencies per task. */
export function matchesFilter(
  project: Pick<Project, 'phases' | 'tasks' | 'dependencies' | 'board'>,
  task: Task,
  filter: TaskFilter,
  query = '',
  blocked?: ReadonlySet<string>,
): boolean {
  if (filter.phase && filter.phase !== task.phaseId) return false
  if (filter.status && !(filter.status === 'blocked' ? (blocked ? blocked.has(task.id) : isBlocked(project, task)) : filter.status === task.status)) {
    return false
  }
  if (filter.priority && filter.priority !== task.priority) return false
  if (filter.tag && !task.tags.includes(filter.tag)) return false
  if (filter.overdue && (task.status === 'completed' || !(task.deadline < today()))) return false
  if (filter.dateFrom && task.deadline < filter.dateFrom) return false
  if (filter.dateTo && task.deadline > filter.dateTo) return false
  if (project.board.hideCompleted && task.status === 'completed') return false
  if (!query) return true
  const phaseName = project.phases.find((phase) => phase.id === task.phaseId)?.name ?? ''
  const searchText = [task.title, task.description, task.tags.join(' '), phaseName].join(' ').toLowerCase()
  return searchText.includes(query.toLowerCase())
}

/** The tasks a list shows under this filter and search, in the project's order. */
export function visibleTasks(
  project: Pick<Project, 'phases' | 'tasks' | 'dependencies' | 'board'>,
  filter: TaskFilter,
  query = '',
  blocked: ReadonlySet<string> | undefined = filter.status === 'blocked' ? blockedTasks(project) : undefined,
): Task[] {
  return project.tasks.filter((task) => matchesFilter(project, task, filter, query, blocked))
}
