import { memo } from 'react'
import { useStore, type NodeProps } from '@xyflow/react'
import { dataColor } from '../model/colors'
import type { LaneFlowNode } from './types'

// The lane reaches at least the right edge of the visible pane, even on a board narrower than the pane.
function useLaneWidth(nodeWidth: number): number {
  return useStore((state) => {
    const [x, , zoom] = state.transform
    return Math.max(nodeWidth, (state.width - x) / zoom)
  })
}

/** One phase's lane: a light tint of its colour, day separators and milestone rails. */
export const LaneNode = memo(function LaneNode({ data, width, height }: NodeProps<LaneFlowNode>) {
  const laneWidth = useLaneWidth(width ?? 0)
  const color = dataColor(data.color)
  return (
    <div
      className="lane-bg"
      style={{
        width: laneWidth,
        height,
        backgroundColor: `color-mix(in srgb, ${color} 9%, transparent)`,
        borderTop: `1px solid color-mix(in srgb, ${color} 22%, transparent)`,
      }}
    >
      <div className="day-separators" aria-hidden="true" style={{ backgroundSize: `${data.dayWidth}px 100%` }} />
      {data.milestones.map((milestone, index) => (
        <div key={index} className="milestone-rail" style={{ left: milestone.x, borderColor: dataColor(milestone.color) }} />
      ))}
    </div>
  )
})
