import { useMemo, useRef, type Dispatch, type MouseEvent as ReactMouseEvent, type MutableRefObject, type SetStateAction } from 'react'
import { useReactFlow, type OnNodeDrag } from '@xyflow/react'
import type { StackDropTarget } from '../model/edits/cards'
import { boardGrid } from '../model/geometry'
import { laneAt } from '../model/lanes'
import { stackMembers } from '../model/stacks'
import { appStore } from '../state/store'
import type { BoardContextValue } from './board-context'
import { doubleClickY, findStackTarget, stackDelta, unlockStackMessage, type Point, type StackCard } from './drop'
import type { BoardEdge, BoardNode } from './types'

interface StackDrag {
  ids: string[]
  origin: Point
  cards: StackCard[]
  delta: Point
}

export interface CardDrag {
  onNodeDragStart: OnNodeDrag<BoardNode>
  onNodeDrag: OnNodeDrag<BoardNode>
  onNodeDragStop: OnNodeDrag<BoardNode>
  /** For the `flow-canvas` element: a double-click on empty canvas adds a task there. */
  onDoubleClick: (event: ReactMouseEvent) => void
  /** Time of the last drop in ms; clicks right after it do not open the task panel. */
  lastDrop: MutableRefObject<number>
}

const stackDropAttribute = 'data-stack-drop'

function clearMarks(root: ParentNode | null): void {
  root?.querySelectorAll(`[${stackDropAttribute}]`).forEach((element) => element.removeAttribute(stackDropAttribute))
}

function mark(root: ParentNode | null, id: string): void {
  root?.querySelector(`.react-flow__node[data-id="${CSS.escape(id)}"] .post-it`)?.setAttribute(stackDropAttribute, 'true')
}

/** Card drags, drops, stacking and the double-click that adds a task; every callback reads the board as it is now. */
export function useCardDrag(board: BoardContextValue, setNodes: Dispatch<SetStateAction<BoardNode[]>>): CardDrag {
  const flow = useReactFlow<BoardNode, BoardEdge>()
  const live = useRef(board)
  live.current = board
  const lastDrop = useRef(0)
  const stackDrag = useRef<StackDrag | null>(null)
  const stackDropTarget = useRef<StackDropTarget | null>(null)

  return useMemo<CardDrag>(() => {
    const project = () => appStore.getState().currentProject()

    const onNodeDragStart: OnNodeDrag<BoardNode> = (_event, node) => {
      const { dragFlag, layouts, expandedStacks, previewProject } = live.current
      dragFlag.current = true
      stackDrag.current = null
      stackDropTarget.current = null
      const current = project()
      const layout = layouts.get(node.id)
      const task = current?.tasks.find((candidate) => candidate.id === node.id)
      if (!current || !task || !layout || layout.groupSize <= 1 || expandedStacks.has(layout.group)) return
      const members = new Map(stackMembers(current, task).map((other) => [other.id, other]))
      const nodes = flow.getNodes().filter((candidate) => candidate.type === 'task' && members.has(candidate.id))
      if (nodes.some((candidate) => members.get(candidate.id)?.locked)) {
        appStore.getState().notify(unlockStackMessage)
        return
      }
      const grid = boardGrid(previewProject)
      stackDrag.current = {
        ids: nodes.map((candidate) => candidate.id),
        origin: { ...node.position },
        cards: nodes.map((candidate) => ({
          id: candidate.id,
          start: { ...candidate.position },
          width: grid.cardWidth(members.get(candidate.id)!),
          height: layouts.get(candidate.id)?.height ?? 0,
        })),
        delta: { x: 0, y: 0 },
      }
    }

    const onNodeDrag: OnNodeDrag<BoardNode> = (_event, node) => {
      const { shellRef, canvasSize, grid } = live.current
      stackDropTarget.current = null
      clearMarks(shellRef.current)
      const drag = stackDrag.current
      if (drag) {
        const delta = stackDelta(drag.cards, { x: node.position.x - drag.origin.x, y: node.position.y - drag.origin.y }, canvasSize)
        drag.delta = delta
        const starts = new Map(drag.cards.map((card) => [card.id, card.start]))
        setNodes((nodes) =>
          nodes.map((candidate) => {
            const start = starts.get(candidate.id)
            return start ? { ...candidate, position: { x: start.x + delta.x, y: start.y + delta.y } } : candidate
          }),
        )
        return
      }
      const current = project()
      if (!current) return
      const target = findStackTarget(current, flow.getNodes(), node, grid.dayWidth)
      if (!target) return
      stackDropTarget.current = { source: node.id, target }
      mark(shellRef.current, target)
    }

    const onNodeDragStop: OnNodeDrag<BoardNode> = (_event, node, dragged) => {
      const { dragFlag, shellRef, displayLanes, rebuild } = live.current
      dragFlag.current = false
      lastDrop.current = Date.now()
      const drag = stackDrag.current
      const target = stackDropTarget.current
      stackDrag.current = null
      stackDropTarget.current = null
      clearMarks(shellRef.current)
      const store = appStore.getState()

      if (drag) {
        const left = Math.min(...drag.cards.map((card) => card.start.x)) + drag.delta.x
        const top = Math.min(...drag.cards.map((card) => card.start.y)) + drag.delta.y
        store.dropStack(drag.ids, { x: left, y: top }, displayLanes)
      } else {
        const moved = new Map((dragged.length > 0 ? dragged : [node]).map((entry) => [entry.id, entry.position]))
        // Working-copy order, at the places where the cards were let go.
        const cards = flow
          .getNodes()
          .filter((candidate) => candidate.type === 'task' && moved.has(candidate.id))
          .map((candidate) => ({ id: candidate.id, ...moved.get(candidate.id)! }))
        store.dropCards(cards, displayLanes, target)
      }
      rebuild()
    }

    const onDoubleClick = (event: ReactMouseEvent) => {
      if (event.target instanceof Element && event.target.closest('.react-flow__node')) return
      const { displayLanes, previewProject, grid } = live.current
      const point = flow.screenToFlowPosition({ x: event.clientX, y: event.clientY })
      const lane = laneAt(displayLanes, point.y) ?? displayLanes[0]
      if (!lane || previewProject.phases.length === 0) return
      appStore.getState().addTask(lane.id, grid.xToDate(point.x), doubleClickY(lane, point.y))
    }

    return { onNodeDragStart, onNodeDrag, onNodeDragStop, onDoubleClick, lastDrop }
  }, [flow, setNodes])
}
