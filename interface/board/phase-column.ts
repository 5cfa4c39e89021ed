import type { BoardGrid } from '../model/geometry'
import { laneBottomMargin } from '../model/lanes'
import { boardInset, maxLaneHeight, minLaneHeight } from '../model/limits'
import { progressPercent } from '../model/rules'
import type { Project } from '../model/schema'
import type { CardLayout } from '../model/stacks'

export const phaseDragType = 'vestrand-phase'
// New tasks from a label's menu start this far below the lane's top.
export const addedTaskY = 20

/** The lane height while its handle is dragged `dy` screen px at `zoom`. */
export function draggedPhaseHeight(startHeight: number, dy: number, zoom: number): number {
  return Math.round(Math.min(maxLaneHeight, Math.max(minLaneHeight, startHeight + dy / zoom)))
}

/** The height to store: never above the bottom of the phase's lowest card plus its margin. */
export function storedPhaseHeight(project: Pick<Project, 'tasks'>, phaseId: string, height: number, layouts: ReadonlyMap<string, CardLayout>): number {
  let needed = height
  for (const task of project.tasks) {
    if (task.phaseId !== phaseId) continue
    const layout = layouts.get(task.id)
    if (layout) needed = Math.max(needed, layout.y + layout.height + laneBottomMargin)
  }
  return needed
}

export interface PhaseCounts {
  completed: number
  total: number
  percent: number
}

/** Counts over every task of the phase, also those the canvas hides. */
export function phaseCounts(project: Pick<Project, 'tasks'>, phaseId: string): PhaseCounts {
  const tasks = project.tasks.filter((task) => task.phaseId === phaseId)
  return {
    completed: tasks.filter((task) => task.status === 'completed').length,
    total: tasks.length,
    percent: progressPercent(tasks),
  }
}

/** The day column nearest the pane's left edge, at most the project's end. */
export function addTaskDay(grid: BoardGrid, end: string, viewportX: number, zoom: number): string {
  const day = grid.xToDate(Math.max(boardInset, -viewportX / zoom + boardInset))
  return day > end ? end : day
}
