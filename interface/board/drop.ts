import { canJoinStack } from '../model/edits/cards'
import type { PhaseLane } from '../model/lanes'
import { boardInset, minCardY } from '../model/limits'
import { overlaps, type Rect } from '../model/rect'
import type { Project } from '../model/schema'
import type { CanvasSize } from './types'

export const minDoubleClickY = 24
// A double-click never adds a card whose top lies lower than this above the lane's bottom.
export const doubleClickRoom = 180
export const clickGuardMs = 220
export const stackEdgeRoom = 20
export const fallbackCardHeight = 160
export const unlockStackMessage = 'Lås kortene op for at flytte hele stakken'

export interface Point {
  x: number
  y: number
}

/** The y at which a double-click at flow y in the lane adds a task. */
export function doubleClickY(lane: Pick<PhaseLane, 'y' | 'h'>, y: number): number {
  return Math.max(minDoubleClickY, Math.min(lane.h - doubleClickRoom, y - lane.y))
}

/** The slice of a canvas node that the drag rules read. */
export interface DragNode {
  id: string
  type?: string
  position: Point
  measured?: { width?: number; height?: number }
}

function nodeRect(node: DragNode, dayWidth: number): Rect {
  return { ...node.position, width: node.measured?.width || dayWidth, height: node.measured?.height || fallbackCardHeight }
}

/** The first card under the grabbed one that it would stack with, when stacking is on. */
export function findStackTarget(project: Project, nodes: readonly DragNode[], grabbed: DragNode, dayWidth: number): string | null {
  if (!project.board.stackCards) return null
  const tasks = new Map(project.tasks.map((task) => [task.id, task]))
  const source = tasks.get(grabbed.id)
  if (!source || source.stackDetached) return null
  const rect = nodeRect(grabbed, dayWidth)
  for (const node of nodes) {
    if (node.type !== 'task' || node.id === grabbed.id) continue
    if (canJoinStack(project, tasks.get(node.id)) && overlaps(rect, nodeRect(node, dayWidth))) return node.id
  }
  return null
}

export interface StackCard {
  id: string
  /** Its position when the drag started. */
  start: Point
  width: number
  /** Its drawn height, 0 when unknown. */
  height: number
}

/** The offset of a dragged stack: the grabbed card's move, kept inside the node extent as one block. */
export function stackDelta(cards: readonly StackCard[], moved: Point, canvas: CanvasSize): Point {
  let left = Infinity
  let top = Infinity
  let right = -Infinity
  let bottom = -Infinity
  for (const card of cards) {
    left = Math.min(left, card.start.x)
    top = Math.min(top, card.start.y)
    right = Math.max(right, card.start.x + card.width)
    bottom = Math.max(bottom, card.start.y + card.height)
  }
  return {
    x: Math.min(canvas.width - stackEdgeRoom - right, Math.max(boardInset - left, moved.x)),
    y: Math.min(canvas.height - stackEdgeRoom - bottom, Math.max(minCardY - top, moved.y)),
  }
}
