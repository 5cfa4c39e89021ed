import { comparePlain, userCollation } from '../model/collation'
import type { Phase, Task, TaskPriority } from '../model/schema'

export type SortKey = 'title' | 'phase' | 'status' | 'deadline' | 'priority' | 'tags' | 'completion'

export const sortOptions: ReadonlyArray<readonly [SortKey, string]> = [
  ['title', 'Navn'],
  ['phase', 'Fase'],
  ['status', 'Status'],
  ['deadline', 'Deadline'],
  ['priority', 'Prioritet'],
  ['tags', 'Tags'],
  ['completion', 'Afsluttet'],
]

/** The label the sort select shows for `key`. */
export function sortLabel(key: SortKey): string {
  return sortOptions.find(([option]) => option === key)?.[1] ?? ''
}

// Keys whose texts are machine-written (days, times, ranks, status names) order as plain text, as the collator would.
const plainKeys: ReadonlySet<SortKey> = new Set(['status', 'deadline', 'priority', 'completion'])

const priorityRank: Record<TaskPriority, string> = { high: '0', normal: '1', low: '2' }

export function sortText(task: Task, key: SortKey, phaseNames: ReadonlyMap<string, string>): string {
  switch (key) {
    case 'title':
      return task.title
    case 'phase':
      return phaseNames.get(task.phaseId) ?? ''
    case 'status':
      return task.status
    case 'deadline':
      return task.deadline
    case 'priority':
      return priorityRank[task.priority]
    case 'tags':
      return task.tags.join(',')
    case 'completion':
      return task.completedAt ?? ''
  }
}

/** The rows in sort order; equal sort texts keep the given (project) order in both directions. */
export function sortTaskRows(
  tasks: readonly Task[],
  phases: readonly Phase[],
  key: SortKey,
  descending: boolean,
  // The user's own locale, unlike the work board's fixed Danish order; made only for a key that needs it.
  collator?: Intl.Collator,
): Task[] {
  const phaseNames = new Map(phases.map((phase) => [phase.id, phase.name]))
  const keyed = tasks.map((task, index) => ({ task, index, text: sortText(task, key, phaseNames) }))
  const sign = descending ? -1 : 1
  const compare = plainKeys.has(key) ? comparePlain : (collator ?? userCollation()).compare
  keyed.sort((a, b) => sign * compare(a.text, b.text) || a.index - b.index)
  return keyed.map((entry) => entry.task)
}
