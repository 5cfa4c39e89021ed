import type { Edge, Node } from '@xyflow/react'
import type { Project, Task } from '../model/schema'

/** The operations the board hands the shell; the shell keeps the latest. */
export interface BoardActions {
  /** The project on the board that handed these over. */
  projectId: string
  fit(): void
  zoomSelected(): void
  viewport(): ViewportSnapshot
  addAtCenter(): void
}

/** The live viewport with the size in px of the board element. */
export interface ViewportSnapshot {
  x: number
  y: number
  zoom: number
  width: number
  height: number
}

export interface ProcessBoardProps {
  project: Project
  focus: boolean
  chain: boolean
  onPhase: (phaseId?: string) => void
  onMilestone: () => void
  /** The board's actions whenever they change; null once the board is gone. */
  onActions: (actions: BoardActions | null) => void
}

/** Drag previews that exist only while their handle or pin is dragged. */
export interface BoardPreviews {
  dayWidth: number | null
  phaseHeight: { id: string; height: number } | null
  milestone: { id: string; date: string; x: number } | null
}

export const noPreviews: BoardPreviews = { dayWidth: null, phaseHeight: null, milestone: null }

export interface LaneMilestone {
  x: number
  color: string
}

export type LaneNodeData = {
  color: string
  collapsed: boolean
  dayWidth: number
  milestones: LaneMilestone[]
}

export type TaskNodeData = {
  task: Task
  phaseY: number
  blocked: boolean
  phaseLocked: boolean
  compact: boolean
  stackMember: boolean
  stackCount: number
  expanded: boolean
  toggleStack: () => void
  /** What the card draws besides its task, so that a card re-renders only when its own data changes. */
  dayWidth: number
  /** The widest the card may be stretched to. */
  maxWidth: number
  colorLight: string
  colorDark: string
  /** Puts the card back where the working copy has it (after a resize, stored or not). */
  rebuild: () => void
}

export type LaneFlowNode = Node<LaneNodeData, 'lane'>
export type TaskFlowNode = Node<TaskNodeData, 'task'>
export type BoardNode = LaneFlowNode | TaskFlowNode
export type BoardEdge = Edge

export interface CanvasSize {
  width: number
  height: number
}
