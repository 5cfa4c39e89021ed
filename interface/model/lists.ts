/** Moves the record `id` to position `index` of the list without it (clamped to its ends); false when no record has that id. */
export function moveById<T extends { id: string }>(list: T[], id: string, index: number): boolean {
  const from = list.findIndex((item) => item.id === id)
  if (from < 0) return false
  const [moved] = list.splice(from, 1)
  list.splice(Math.min(Math.max(0, index), list.length), 0, moved)
  return true
}
