import type { TaskFilter } from '../model/rules'
import type { FilterPreset, Task } from '../model/schema'

/** Any set field, or any search text at all: a text of spaces still counts as a search. */
export function isFilterActive(filter: TaskFilter, query: string): boolean {
  return (
    filter.phase !== '' ||
    filter.status !== '' ||
    filter.priority !== '' ||
    filter.tag !== '' ||
    filter.dateFrom !== '' ||
    filter.dateTo !== '' ||
    filter.overdue ||
    query !== ''
  )
}

/** Distinct tags in order of first appearance; an empty tag filters nothing and would clash with "Alle tags". */
export function tagOptions(tasks: readonly Task[]): string[] {
  const seen = new Set<string>()
  for (const task of tasks) for (const tag of task.tags) if (tag !== '') seen.add(tag)
  return [...seen]
}

/** Each preset name once (applying takes the first of a name anyway); an empty name would clash with "Vælg filter". */
export function presetNames(presets: readonly FilterPreset[]): string[] {
  const seen = new Set<string>()
  for (const preset of presets) if (preset.name !== '') seen.add(preset.name)
  return [...seen]
}

/** The seven filter fields of the first preset with this exact name. */
export function presetFilter(presets: readonly FilterPreset[], name: string): TaskFilter | undefined {
  const preset = presets.find((candidate) => candidate.name === name)
  if (!preset) return undefined
  const { phase, status, priority, tag, overdue, dateFrom, dateTo } = preset
  return { phase, status, priority, tag, overdue, dateFrom, dateTo }
}

/** The list without every preset of this exact name, then the new one last. */
export function savePreset(presets: readonly FilterPreset[], name: string, filter: TaskFilter): FilterPreset[] {
  const { phase, status, priority, tag, overdue, dateFrom, dateTo } = filter
  return [...presets.filter((preset) => preset.name !== name), { name, phase, status, priority, tag, overdue, dateFrom, dateTo }]
}
