import { moveById } from '../model/lists'
import type { Milestone, MilestoneIcon, MilestoneType } from '../model/schema'

export const milestoneDragType = 'vestrand-milestone'
export const newMilestoneColor = '#8759d0'

/** Moves milestone `id` to `index` of the list without it, clamped; false when no milestone has that id. */
export const reorderMilestones: (list: Milestone[], id: string, index: number) => boolean = moveById

/** The icon a new milestone gets from its type. */
export function milestoneIcon(type: MilestoneType | null): MilestoneIcon {
  if (type === 'delivery') return 'flag'
  if (type === 'approval') return 'star'
  return 'diamond'
}
