import { memo } from 'react'
import type { NodeProps } from '@xyflow/react'
import { TaskCard } from './TaskCard'
import type { TaskFlowNode } from './types'

/** The canvas node of one task: hands its data to the card. */
export const TaskNode = memo(function TaskNode({ id, data, selected, dragging }: NodeProps<TaskFlowNode>) {
  return <TaskCard id={id} data={data} selected={selected} dragging={dragging} />
})
