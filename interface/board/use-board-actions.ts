import { useEffect } from 'react'
import { useReactFlow } from '@xyflow/react'
import { xToDate } from '../model/geometry'
import { appStore, noPhaseMessage } from '../state/store'
import type { BoardContextValue } from './board-context'
import type { BoardActions, BoardEdge, BoardNode } from './types'
import { laneAt } from './working-copy'
import { zoomDuration } from './viewport'

export const fitPadding = 0.22
export const selectedPadding = 0.5
export const selectedDuration = 200
const fallbackWidth = 1000
const fallbackHeight = 700
const centreFallbackHeight = 600

/** Hands the shell the board's commands, again whenever what they read changes. */
export function useBoardActions(board: BoardContextValue, animations: boolean): void {
  const flow = useReactFlow<BoardNode, BoardEdge>()
  const { previewProject, displayLanes, zoom, shellRef } = board
  const { onActions } = board.props

  useEffect(() => {
    const actions: BoardActions = {
      fit() {
        const ids = flow.getNodes().filter((node) => node.type === 'task').map((node) => node.id)
        zoom.fitNodes(ids, fitPadding, animations ? zoomDuration : 0)
      },
      zoomSelected() {
        zoom.fitNodes(appStore.getState().selected, selectedPadding, selectedDuration)
      },
      viewport() {
        const { x, y, zoom: level } = flow.getViewport()
        const shell = shellRef.current
        return { x, y, zoom: level, width: shell?.clientWidth || fallbackWidth, height: shell?.clientHeight || fallbackHeight }
      },
      addAtCenter() {
        const shell = shellRef.current
        const rect = shell?.getBoundingClientRect()
        const centre = {
          x: (rect?.left ?? 0) + (shell?.clientWidth || fallbackWidth) / 2,
          y: (rect?.top ?? 0) + (shell?.clientHeight || centreFallbackHeight) / 2,
        }
        const point = flow.screenToFlowPosition(centre)
        const lane = laneAt(displayLanes, point.y) ?? displayLanes[0]
        if (!lane) {
          appStore.getState().notify(noPhaseMessage)
          return
        }
        appStore.getState().addTask(lane.id, xToDate(previewProject, point.x), Math.max(20, point.y - lane.y))
      },
    }
    onActions(actions)
  }, [flow, zoom, shellRef, previewProject, displayLanes, animations, onActions])
}
