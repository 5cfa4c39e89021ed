import { useEffect } from 'react'
import { useReactFlow, useStore } from '@xyflow/react'
import { xToDate } from '../model/geometry'
import { laneAt } from '../model/lanes'
import { minCardY } from '../model/limits'
import { appStore, noPhaseMessage } from '../state/store'
import type { BoardContextValue } from './board-context'
import type { BoardActions, BoardEdge, BoardNode, ViewportSnapshot } from './types'
import { zoomDuration } from './viewport'

export const fitPadding = 0.22
export const selectedPadding = 0.5
export const selectedDuration = 200
const fallbackWidth = 1000
const fallbackHeight = 700
const centreFallbackHeight = 600

/** The live view with the size of the canvas element, so a view taken from it covers exactly what is visible. */
export function viewportSnapshot(view: { x: number; y: number; zoom: number }, canvas: Pick<HTMLElement, 'clientWidth' | 'clientHeight'> | null): ViewportSnapshot {
  return {
    x: view.x,
    y: view.y,
    zoom: view.zoom,
    width: canvas?.clientWidth || fallbackWidth,
    height: canvas?.clientHeight || fallbackHeight,
  }
}

/** Hands the shell the board's commands once its canvas is up, again whenever what they read changes, and null when it goes. */
export function useBoardActions(board: BoardContextValue, animations: boolean): void {
  const flow = useReactFlow<BoardNode, BoardEdge>()
  const { project, previewProject, displayLanes, shellRef, zoom, onActions } = board
  const projectId = project.id
  // The canvas mounts once its pane has a size; until its viewport is up, no command would find a card.
  const ready = useStore((state) => state.panZoom !== null && state.width > 0)

  useEffect(() => {
    if (!ready) return
    const actions: BoardActions = {
      projectId,
      fit() {
        zoom.fitNodes(
          flow.getNodes().map((node) => node.id),
          fitPadding,
          animations ? zoomDuration : 0,
        )
      },
      zoomSelected() {
        zoom.fitNodes(appStore.getState().selected, selectedPadding, selectedDuration)
      },
      viewport() {
        return viewportSnapshot(flow.getViewport(), shellRef.current?.querySelector<HTMLElement>('.flow-canvas') ?? null)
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
        appStore.getState().addTask(lane.id, xToDate(previewProject, point.x), Math.max(minCardY, point.y - lane.y))
      },
    }
    onActions(actions)
  }, [ready, projectId, flow, zoom, shellRef, previewProject, displayLanes, animations, onActions])
  useEffect(() => () => onActions(null), [onActions])
}
