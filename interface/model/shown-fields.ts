import type { Project, Task } from './schema'

// Task fields that only the task panel shows; the description also feeds the views' free-text search.
const panelOnlyFields: ReadonlySet<string> = new Set<keyof Task>(['notes', 'links'])
const searchedPanelField: keyof Task = 'description'

function sameTaskWhereShown(a: Task, b: Task, searching: boolean): boolean {
  if (a === b) return true
  const left = a as unknown as Record<string, unknown>
  const right = b as unknown as Record<string, unknown>
  const keys = Object.keys(left)
  if (keys.length !== Object.keys(right).length) return false
  for (const key of keys) {
    if (!(key in right)) return false
    if (left[key] === right[key] || panelOnlyFields.has(key) || (key === searchedPanelField && !searching)) continue
    return false
  }
  return true
}

/**
 * Whether every view, the board and the shell around them would draw `b` exactly as `a`: the two differ at most in
 * fields of tasks that only the task panel shows (the description too while no search text is set). Unchanged
 * parts are compared by identity, as the store's copy-on-write edits keep them.
 */
export function sameWhereShown(a: Project, b: Project, query: string): boolean {
  if (a === b) return true
  const left = a as unknown as Record<string, unknown>
  const right = b as unknown as Record<string, unknown>
  const keys = Object.keys(left)
  if (keys.length !== Object.keys(right).length) return false
  for (const key of keys) {
    if (key !== 'tasks' && left[key] !== right[key]) return false
  }
  if (a.tasks === b.tasks) return true
  if (a.tasks.length !== b.tasks.length) return false
  const searching = query !== ''
  return a.tasks.every((task, index) => sameTaskWhereShown(task, b.tasks[index], searching))
}
