import type { Project, Task } from './schema'

// Task fields that only the task panel shows; the description also feeds the views' free-text search, and the tags
// that search, the tag filter and the task list's tag column.
const panelOnlyFields: ReadonlySet<string> = new Set<keyof Task>(['notes', 'links'])
const searchedPanelField: keyof Task = 'description'
const listedPanelField: keyof Task = 'tags'

/** Whether two records hold the same fields, each the same value by identity, but for the fields `ignored` names. */
function sameFieldsExcept(a: object, b: object, ignored: (key: string) => boolean): boolean {
  const left = a as Record<string, unknown>
  const right = b as Record<string, unknown>
  const keys = Object.keys(left)
  if (keys.length !== Object.keys(right).length) return false
  return keys.every((key) => key in right && (left[key] === right[key] || ignored(key)))
}

function sameTaskWhereShown(a: Task, b: Task, searching: boolean, tagsShown: boolean): boolean {
  return (
    a === b ||
    sameFieldsExcept(
      a,
      b,
      (key) => panelOnlyFields.has(key) || (key === searchedPanelField && !searching) || (key === listedPanelField && !searching && !tagsShown),
    )
  )
}

/**
 * Whether every view, the board and the shell around them would draw `b` exactly as `a`: the two differ at most in
 * fields of tasks that only the task panel shows (the description too while no search text is set, the tags too
 * while neither a search text nor `tagsShown`, the task list or a tag filter, shows them). Unchanged parts are
 * compared by identity, as the store's copy-on-write edits keep them.
 */
export function sameWhereShown(a: Project, b: Project, query: string, tagsShown = true): boolean {
  if (a === b) return true
  if (!sameFieldsExcept(a, b, (key) => key === 'tasks')) return false
  if (a.tasks === b.tasks) return true
  if (a.tasks.length !== b.tasks.length) return false
  const searching = query !== ''
  return a.tasks.every((task, index) => sameTaskWhereShown(task, b.tasks[index], searching, tagsShown))
}
