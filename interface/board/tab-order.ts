import type { PhaseLane } from '../model/lanes'
import type { BoardNode } from './types'

/** Where a card stands for reading: its lane's place from the top, and its flow position. */
export interface CardPlace {
  id: string
  lane: number
  x: number
  y: number
}

/** The cards as they read on the screen: lane by lane from the top, then by day, then from the top within the lane (a stack in its order). */
export function readingOrder(cards: readonly CardPlace[]): string[] {
  return cards
    .map((card, index) => ({ card, index }))
    .sort((a, b) => a.card.lane - b.card.lane || a.card.x - b.card.x || a.card.y - b.card.y || a.index - b.index)
    .map(({ card }) => card.id)
}

/** The reading places of the card nodes of the working copy; a card without a lane reads first. */
export function cardPlaces(nodes: readonly BoardNode[], lanes: readonly Pick<PhaseLane, 'id'>[]): CardPlace[] {
  const laneIndex = new Map(lanes.map((lane, index) => [lane.id, index]))
  const places: CardPlace[] = []
  for (const node of nodes) {
    if (node.type !== 'task') continue
    places.push({ id: node.id, lane: laneIndex.get(node.data.task.phaseId) ?? -1, x: node.position.x, y: node.position.y })
  }
  return places
}
