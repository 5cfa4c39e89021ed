import { useMemo, useRef, type MutableRefObject } from 'react'
import type { KeyboardEvent as ReactKeyboardEvent, PointerEvent as ReactPointerEvent } from 'react'
import type { EdgeMouseHandler, NodeMouseHandler, OnConnect, OnConnectEnd, OnConnectStart, OnReconnect } from '@xyflow/react'
import { pressOutsidePopovers } from '../kit/popover'
import { appStore } from '../state/store'
import type { BoardContextValue } from './board-context'
import { cardIdOf, connectionOnBody, releasePoint } from './connect'
import { clickGuardMs } from './drop'
import { openClickedCard } from './selection'
import { edgeChosenByKey } from './use-board-keys'
import type { BoardEdge, BoardNode } from './types'

export interface BoardPointer {
  onNodeClick: NodeMouseHandler<BoardNode>
  onEdgeClick: EdgeMouseHandler<BoardEdge>
  onPaneClick: () => void
  onConnectStart: OnConnectStart
  onConnect: OnConnect
  onConnectEnd: OnConnectEnd
  onReconnect: OnReconnect<BoardEdge>
  onKeyDown: (event: ReactKeyboardEvent) => void
  onPointerDownCapture: (event: ReactPointerEvent) => void
}

/** Clicks on cards, edges and the pane, connections dragged from a card's handles, and presses anywhere on the board. */
export function useBoardPointer(board: BoardContextValue, lastDrop: MutableRefObject<number>): BoardPointer {
  const live = useRef(board)
  live.current = board

  return useMemo<BoardPointer>(() => {
    const store = () => appStore.getState()
    const chooseEdge = (id: string) => {
      store().select([])
      store().openTask(null)
      live.current.setSelectedEdge(id)
    }
    return {
      onNodeClick(_event, node) {
        live.current.setSelectedEdge(null)
        if (node.type !== 'task' || Date.now() - lastDrop.current < clickGuardMs) return
        openClickedCard(store(), node.id)
      },
      onEdgeClick(_event, edge) {
        chooseEdge(edge.id)
      },
      onPaneClick() {
        live.current.setSelectedEdge(null)
        store().openTask(null)
      },
      onConnectStart() {
        live.current.setConnecting(true)
      },
      onConnect(connection) {
        store().connect(connection.source, connection.target)
      },
      onConnectEnd(event, state) {
        live.current.setConnecting(false)
        if (state.isValid || !state.fromNode || !state.fromHandle) return
        const point = releasePoint(event)
        const project = store().currentProject()
        if (!point || !project) return
        const dropId = cardIdOf(document.elementFromPoint(point.x, point.y))
        const pair = connectionOnBody(project, { id: state.fromNode.id, side: state.fromHandle.type }, dropId)
        if (pair) store().connect(pair[0], pair[1])
      },
      onReconnect(edge, connection) {
        if (connection.source && connection.target) store().reconnect(edge.id, connection.source, connection.target)
      },
      // A line reached by Tab is picked by Enter or Space, as a click picks it.
      onKeyDown(event) {
        const id = edgeChosenByKey(event.nativeEvent)
        if (id === null) return
        event.preventDefault()
        chooseEdge(id)
      },
      // Pans and drags stop the mouse events of presses on the board (not in its menus, drawn elsewhere), so popovers never see them.
      onPointerDownCapture(event) {
        if (event.target instanceof Node && event.currentTarget.contains(event.target)) pressOutsidePopovers(event.target)
      },
    }
  }, [lastDrop])
}
