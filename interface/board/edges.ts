import { MarkerType } from '@xyflow/react'
import type { Dependency, DependencyType } from '../model/schema'
import type { BoardEdge, BoardNode } from './types'

export const edgeLabels: Readonly<Record<DependencyType, string>> = {
  depends: 'Afhænger af',
  blocks: 'Blokerer',
  related: 'Relateret',
}

export const edgeColor = '#a4a4b5'
export const selectedEdgeColor = '#9a65f5'
export const edgeMarkerColor = '#9191a4'
export const edgeZIndex = 1001

/** One bezier edge per dependency whose two cards are both on the canvas. */
export function buildEdges(dependencies: readonly Dependency[], nodes: readonly BoardNode[], selectedEdge: string | null): BoardEdge[] {
  const titles = new Map<string, string>()
  for (const node of nodes) if (node.type === 'task') titles.set(node.id, node.data.task.title)
  const edges: BoardEdge[] = []
  for (const dependency of dependencies) {
    const from = titles.get(dependency.source)
    const to = titles.get(dependency.target)
    if (from === undefined || to === undefined) continue
    const selected = dependency.id === selectedEdge
    edges.push({
      id: dependency.id,
      source: dependency.source,
      target: dependency.target,
      type: 'default',
      label: selected ? edgeLabels[dependency.type] : undefined,
      ariaLabel: `Afhængighed: ${from} → ${to}`,
      style: {
        stroke: selected ? selectedEdgeColor : edgeColor,
        strokeWidth: selected ? 3.5 : 1.5,
        filter: selected ? 'drop-shadow(0 0 4px #9a65f570)' : undefined,
        strokeDasharray: dependency.type === 'related' ? '5 5' : undefined,
      },
      markerEnd: { type: MarkerType.ArrowClosed, color: edgeMarkerColor },
      selected,
      interactionWidth: 28,
      reconnectable: true,
      zIndex: edgeZIndex,
    })
  }
  return edges
}
