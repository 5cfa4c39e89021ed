import type { NodeChange } from '@xyflow/react'
import type { AppStore } from '../state/store'
import { laneIdPrefix } from './nodes'
import type { BoardNode } from './types'

/** The store's selection after the canvas's selection changes, in their order; lanes never count. */
export function nextSelection(current: readonly string[], changes: readonly NodeChange<BoardNode>[]): string[] {
  const ids = [...current]
  for (const change of changes) {
    if (change.type !== 'select' || change.id.startsWith(laneIdPrefix)) continue
    const at = ids.indexOf(change.id)
    if (change.selected && at < 0) ids.push(change.id)
    if (!change.selected && at >= 0) ids.splice(at, 1)
  }
  return ids
}

export function sameIds(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((id, index) => id === b[index])
}

/** The selection after Space on a focused card: that card alone, or with Shift that card added to it or taken out again. */
export function keySelection(current: readonly string[], id: string, adding: boolean): string[] {
  if (!adding) return [id]
  return current.includes(id) ? current.filter((other) => other !== id) : [...current, id]
}

/**
 * A click on a card, once the canvas has applied it to the selection, opens the card; a Ctrl+click that took it out
 * opens nothing over the cards left selected, and closes the card's own panel.
 */
export function openClickedCard(store: Pick<AppStore, 'selected' | 'taskId' | 'openTask'>, id: string): void {
  if (store.selected.includes(id)) store.openTask(id)
  else if (store.taskId === id) store.openTask(null)
}
