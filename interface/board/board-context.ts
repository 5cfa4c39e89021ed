import { createContext, useContext, type Dispatch, type MutableRefObject, type SetStateAction } from 'react'
import type { BoardGrid } from '../model/geometry'
import type { PhaseLane } from '../model/lanes'
import type { Project } from '../model/schema'
import type { CardLayout } from '../model/stacks'
import type { BoardPreviews, CanvasSize, ProcessBoardProps } from './types'
import type { TodayNow } from './use-today'
import type { BoardZoom } from './use-zoom'

/**
 * The board's transient state and derived values, shared with the parts drawn around and over the canvas.
 * The value changes only when one of its data fields does; every function in it is stable.
 */
export interface BoardContextValue {
  /** The shell's callbacks; each calls the latest one given to the board. */
  onPhase: ProcessBoardProps['onPhase']
  onMilestone: ProcessBoardProps['onMilestone']
  onActions: ProcessBoardProps['onActions']
  /** The open project without previews. */
  project: Project
  previewProject: Project
  grid: BoardGrid
  displayLanes: PhaseLane[]
  canvasSize: CanvasSize
  layouts: Map<string, CardLayout>
  expandedStacks: ReadonlySet<string>
  toggleStack: (group: string) => void
  previews: BoardPreviews
  setPreviews: Dispatch<SetStateAction<BoardPreviews>>
  selectedEdge: string | null
  setSelectedEdge: Dispatch<SetStateAction<string | null>>
  /** Set while a card drag runs; the working copy is not rebuilt meanwhile. */
  dragFlag: MutableRefObject<boolean>
  /** Rebuilds the working copy from the project (after a drop). */
  rebuild: () => void
  panKey: boolean
  setPanKey: Dispatch<SetStateAction<boolean>>
  connecting: boolean
  setConnecting: Dispatch<SetStateAction<boolean>>
  zoom: BoardZoom
  today: TodayNow
  /** The `board-shell` element. */
  shellRef: MutableRefObject<HTMLDivElement | null>
}

export const BoardContext = createContext<BoardContextValue | null>(null)

export function useBoard(): BoardContextValue {
  const board = useContext(BoardContext)
  if (!board) throw new Error('useBoard must be used inside the process board')
  return board
}
