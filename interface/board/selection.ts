import type { NodeChange } from '@xyflow/react'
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
