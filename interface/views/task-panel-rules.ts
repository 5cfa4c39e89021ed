import type { AppState } from '../state/store-types'

/** The tags of the field's text: split at every comma, white space stripped from each piece's start, empty pieces dropped. */
export function parseTags(text: string): string[] {
  return text
    .split(',')
    .map((piece) => piece.trimStart())
    .filter((piece) => piece !== '')
}

/** The field's text for a stored list. */
export function tagsText(tags: readonly string[]): string {
  return tags.join(', ')
}

export function sameTags(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((tag, index) => tag === b[index])
}

/** Only texts that begin with a web scheme become links; the text is taken as typed, untrimmed. */
export function isWebLink(text: string): boolean {
  return /^https?:\/\//i.test(text)
}

/** Hours from a number field: never below 0, and an empty field counts as 0. */
export function hoursValue(text: string): number {
  return Math.max(0, Number(text))
}

/** The text of the failure the panel's header shows, or null while saves succeed; the store's status already keeps a failure until a later save succeeds. */
export function shownSaveFailure({ saveStatus, error }: Pick<AppState, 'saveStatus' | 'error'>): string | null {
  return saveStatus === 'error' ? error : null
}

/** Whether the task panel shows: a task is open and the open project holds it. */
export function taskPanelOpen({ workspace, projectId, taskId }: Pick<AppState, 'workspace' | 'projectId' | 'taskId'>): boolean {
  if (taskId === null) return false
  return workspace?.projects.find((project) => project.id === projectId)?.tasks.some((task) => task.id === taskId) ?? false
}
