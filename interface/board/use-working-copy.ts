import { useLayoutEffect, useMemo, useRef, type MutableRefObject } from 'react'
import { useNodesState } from '@xyflow/react'
import { boardGrid } from '../model/geometry'
import { buildCardNodes, buildLaneNodes, keepCardData, type NodeInputs } from './nodes'
import type { BoardNode, TaskFlowNode, TaskNodeData } from './types'

/**
 * The working copy of canvas nodes, rebuilt from the project whenever an input changes, except while a card
 * drag runs. Cards read only the lanes' tops, so a zoom that changes nothing but lane heights keeps them.
 */
export function useWorkingCopy(input: NodeInputs, dragFlag: MutableRefObject<boolean>, rebuildCount: number) {
  const { project, lanes, layouts, expandedStacks, filter, query, chain, chainIds, selected, canvas, toggleStack, rebuild } = input

  const grid = useMemo(() => boardGrid(project), [project])
  const laneKey = lanes.map((lane) => `${lane.id}:${lane.y}:${lane.collapsed}`).join('\n')
  // The key holds everything cards read of the lanes.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  const cardLanes = useMemo(() => lanes, [laneKey])
  const lastData = useRef<ReadonlyMap<string, TaskNodeData>>(new Map())
  const cards = useMemo(() => {
    const built = buildCardNodes(
      { project, lanes: cardLanes, layouts, expandedStacks, filter, query, chain, chainIds, selected, canvas, toggleStack, rebuild },
      grid,
    )
    const kept = keepCardData(lastData.current, built)
    lastData.current = new Map(kept.map((card) => [card.id, card.data]))
    return kept
    // The canvas size only bounds lane nodes.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [project, grid, cardLanes, layouts, expandedStacks, filter, query, chain, chainIds, selected, toggleStack, rebuild])
  const laneNodes = useMemo(() => buildLaneNodes(project, lanes, canvas, grid), [project, lanes, canvas, grid])

  // The first nodes are there in the first render, so the board does not render twice before it is painted.
  const first = useRef<BoardNode[] | null>(null)
  if (first.current === null) first.current = [...laneNodes, ...cards]
  const [nodes, setNodes, applyNodeChanges] = useNodesState<BoardNode>(first.current)

  const built = useRef<{ cards: TaskFlowNode[]; laneNodes: BoardNode[]; rebuildCount: number }>({ cards, laneNodes, rebuildCount })
  useLayoutEffect(() => {
    if (dragFlag.current) return
    const last = built.current
    if (last.cards === cards && last.laneNodes === laneNodes && last.rebuildCount === rebuildCount) return
    const same = last.cards === cards && last.rebuildCount === rebuildCount
    built.current = { cards, laneNodes, rebuildCount }
    // Unchanged cards keep what the canvas library has added to them (their measured size).
    if (same) setNodes((current) => [...laneNodes, ...current.filter((node) => node.type === 'task')])
    else setNodes([...laneNodes, ...cards])
  }, [laneNodes, cards, rebuildCount, dragFlag, setNodes])

  return [nodes, setNodes, applyNodeChanges] as const
}
