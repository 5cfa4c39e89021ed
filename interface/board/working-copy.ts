import { boardGrid, type BoardGrid } from '../model/geometry'
import { phaseLanes, type PhaseLane } from '../model/lanes'
import type { Dependency, Project } from '../model/schema'
import type { BoardPreviews, CanvasSize } from './types'

export const openLaneMinScreen = 144
export const collapsedLaneMinScreen = 56
export const minCanvasHeight = 180
const canvasRightRoom = 56
const laneRightRoom = 48
const cardRightRoom = 32

/** The project as the board draws it while a handle or pin is dragged; the project itself without previews. */
export function previewProject(project: Project, previews: BoardPreviews): Project {
  const { dayWidth, phaseHeight, milestone } = previews
  if (dayWidth === null && phaseHeight === null && milestone === null) return project
  return {
    ...project,
    board: dayWidth === null ? project.board : { ...project.board, dayWidth },
    phases:
      phaseHeight === null
        ? project.phases
        : project.phases.map((phase) => (phase.id === phaseHeight.id ? { ...phase, height: phaseHeight.height } : phase)),
    milestones:
      milestone === null
        ? project.milestones
        : project.milestones.map((entry) => (entry.id === milestone.id ? { ...entry, date: milestone.date } : entry)),
  }
}

/** Lanes with their on-screen minimum heights; the last one reaches the bottom of the pane. */
export function displayLanes(
  project: Project,
  expandedStacks: ReadonlySet<string>,
  zoom: number,
  paneHeight: number,
): PhaseLane[] {
  const lanes = phaseLanes(project, expandedStacks)
  let y = 0
  const shown = lanes.map((lane) => {
    const h = Math.max(lane.h, (lane.collapsed ? collapsedLaneMinScreen : openLaneMinScreen) / zoom)
    const placed = { ...lane, y, h }
    y += h
    return placed
  })
  const last = shown[shown.length - 1]
  if (last) last.h += Math.max(0, paneHeight / zoom - y)
  return shown
}

/** Whether two lists of lanes hold the same values, so the earlier list can stand for the later one. */
export function sameLanes(a: readonly PhaseLane[], b: readonly PhaseLane[]): boolean {
  if (a.length !== b.length) return false
  return a.every((lane, i) => {
    const other = b[i] as Record<string, unknown>
    const keys = Object.keys(lane)
    return keys.length === Object.keys(other).length && keys.every((key) => (lane as Record<string, unknown>)[key] === other[key])
  })
}

// The right end of the furthest card, with its room; cards past the period stretch the board.
function cardsRight(project: Project, grid: BoardGrid): number {
  let right = 0
  for (const task of project.tasks) right = Math.max(right, grid.dateToX(task.start) + grid.cardWidth(task) + cardRightRoom)
  return right
}

export function laneWidth(project: Project, grid: BoardGrid = boardGrid(project)): number {
  return Math.max(grid.days.length * grid.dayWidth + laneRightRoom, cardsRight(project, grid))
}

export function canvasSize(project: Project, lanes: readonly PhaseLane[], grid: BoardGrid = boardGrid(project)): CanvasSize {
  const width = Math.max(grid.days.length * grid.dayWidth + canvasRightRoom, cardsRight(project, grid))
  const last = lanes[lanes.length - 1]
  const height = last ? Math.max(minCanvasHeight, last.y + last.h) : minCanvasHeight
  return { width, height }
}

/** The selection and, in chain mode, every task linked to it along dependencies of any type, either way. */
export function chainIds(chain: boolean, selected: readonly string[], dependencies: readonly Pick<Dependency, 'source' | 'target'>[]): Set<string> {
  const ids = new Set(selected)
  if (!chain) return ids
  let added = true
  while (added) {
    added = false
    for (const { source, target } of dependencies) {
      if (!ids.has(source) && !ids.has(target)) continue
      if (!ids.has(source)) {
        ids.add(source)
        added = true
      }
      if (!ids.has(target)) {
        ids.add(target)
        added = true
      }
    }
  }
  return ids
}

/**
 * `prev` when `next` differs from it only in the saved viewport or the time it was last opened, so that
 * saving the view after a pan does not rebuild every card; `next` otherwise.
 */
export function sameBoardContent(prev: Project | null, next: Project): Project {
  if (!prev || prev === next || prev.id !== next.id) return next
  const keys = Object.keys(next) as (keyof Project)[]
  if (keys.length !== Object.keys(prev).length) return next
  for (const key of keys) if (key !== 'board' && key !== 'lastOpened' && prev[key] !== next[key]) return next
  const board = Object.keys(next.board) as (keyof Project['board'])[]
  const prevBoard = Object.keys(prev.board).filter((key) => key !== 'viewport')
  if (board.filter((key) => key !== 'viewport').length !== prevBoard.length) return next
  for (const key of board) if (key !== 'viewport' && prev.board[key] !== next.board[key]) return next
  return prev
}
