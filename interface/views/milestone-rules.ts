import type { MilestoneIcon, MilestoneType } from '../model/schema'

export const milestoneDragType = 'vestrand-milestone'
export const newMilestoneColor = '#8759d0'

/** The icon a new milestone gets from its type. */
export function milestoneIcon(type: MilestoneType | null): MilestoneIcon {
  if (type === 'delivery') return 'flag'
  if (type === 'approval') return 'star'
  return 'diamond'
}
