import { today } from './dates'
import type { Dependency, Project, Task } from './schema'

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

type DependencyLink = Pick<Dependency, 'source' | 'target' | 'type'>

export function hasDependencyCycle(dependencies: readonly DependencyLink[]): boolean {
  const successors = new Map<string, string[]>()
  for (const dependency of dependencies) {
    if (dependency.type === 'related') continue
    const targets = successors.get(dependency.source)
    if (targets) targets.push(dependency.target)
    else successors.set(dependency.source, [dependency.target])
  }
  const onPath = new Set<string>()
  const finished = new Set<string>()
  // An explicit stack keeps chains of many thousand tasks from exhausting the call stack.
  const stack: { id: string; next: number }[] = []
  for (const dependency of dependencies) {
    const root = dependency.source
    if (finished.has(root)) continue
    onPath.add(root)
    stack.push({ id: root, next: 0 })
    while (stack.length > 0) {
      const frame = stack[stack.length - 1]
      const targets = successors.get(frame.id)
      if (targets && frame.next < targets.length) {
        const target = targets[frame.next]
        frame.next += 1
        if (onPath.has(target)) return true
        if (finished.has(target)) continue
        onPath.add(target)
        stack.push({ id: target, next: 0 })
      } else {
        stack.pop()
        onPath.delete(frame.id)
        finished.add(frame.id)
      }
    }
  }
  return false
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

export function matchesFilter(
  project: Pick<Project, 'phases' | 'tasks' | 'dependencies' | 'board'>,
  task: Task,
  filter: TaskFilter,
  query = '',
): boolean {
  if (filter.phase && filter.phase !== task.phaseId) return false
  if (filter.status && !(filter.status === 'blocked' ? isBlocked(project, task) : filter.status === task.status)) {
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
