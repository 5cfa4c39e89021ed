import { minLaneHeight } from './limits'
import type { Phase, Project } from './schema'
import { stackLayout } from './stacks'

export const collapsedLaneHeight = 64
export const laneBottomMargin = 24

export type PhaseLane = Phase & { y: number; h: number }

export function phaseLanes(project: Project, expandedGroups: ReadonlySet<string> = new Set()): PhaseLane[] {
  const layout = stackLayout(project, expandedGroups)
  const needed = new Map<string, number>()
  for (const task of project.tasks) {
    const card = layout.get(task.id)
    if (!card) continue
    const bottom = card.y + card.height + laneBottomMargin
    needed.set(task.phaseId, Math.max(needed.get(task.phaseId) ?? minLaneHeight, bottom))
  }
  let top = 0
  return project.phases.map((phase) => {
    const h = phase.collapsed ? collapsedLaneHeight : Math.max(phase.height, needed.get(phase.id) ?? minLaneHeight)
    const lane: PhaseLane = { ...phase, y: top, h }
    top += h
    return lane
  })
}

/** The lane holding y, if any. */
export function laneAt(lanes: readonly PhaseLane[], y: number): PhaseLane | undefined {
  return lanes.find((lane) => lane.y <= y && y < lane.y + lane.h)
}
