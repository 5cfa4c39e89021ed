import type { Project } from '../model/schema'

export type HandleSide = 'source' | 'target'

/**
 * The dependency [source, target] for a connection dragged from a card's handle and let go on another card's body;
 * null when the card is missing, is the start card, or is locked or in a locked phase.
 */
export function connectionOnBody(project: Project, from: { id: string; side: HandleSide }, dropId: string | null): [string, string] | null {
  if (!dropId || dropId === from.id) return null
  const task = project.tasks.find((candidate) => candidate.id === dropId)
  if (!task || task.locked) return null
  if (project.phases.find((phase) => phase.id === task.phaseId)?.locked) return null
  return from.side === 'target' ? [dropId, from.id] : [from.id, dropId]
}

/** The point where a pointer or touch was let go. */
export function releasePoint(event: MouseEvent | TouchEvent): { x: number; y: number } | null {
  if ('changedTouches' in event) {
    const touch = event.changedTouches[0]
    return touch ? { x: touch.clientX, y: touch.clientY } : null
  }
  return { x: event.clientX, y: event.clientY }
}

/** The id of the card whose node holds the element, if any. */
export function cardIdOf(element: Element | null): string | null {
  return element?.closest('.react-flow__node-task')?.getAttribute('data-id') ?? null
}
