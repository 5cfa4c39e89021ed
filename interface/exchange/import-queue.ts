import type { Project } from '../model/schema'
import type { UploadItem } from './upload-item'

/** The queue with the item `id` changed by `patch`; a queue that no longer holds it comes back unchanged. */
export function updateItem(queue: UploadItem[], id: string, patch: Partial<UploadItem>): UploadItem[] {
  return queue.some((item) => item.id === id) ? queue.map((item) => (item.id === id ? { ...item, ...patch } : item)) : queue
}

/**
 * The widget's new list over the newest queue: the widget says which items there are and in what order, while an item
 * the queue already holds keeps the queue's content, which may be newer than what the widget last showed.
 */
export function followQueue(current: UploadItem[], next: UploadItem[]): UploadItem[] {
  const newest = new Map(current.map((item) => [item.id, item]))
  return next.map((item) => newest.get(item.id) ?? item)
}

/** Whether the queue can be imported: not empty, every item read and passed, and no import running. */
export function importReady(queue: UploadItem[], parsed: ReadonlyMap<string, Project>, importing: boolean): boolean {
  return !importing && queue.length > 0 && queue.every((item) => item.status === 'success' && parsed.has(item.id))
}
