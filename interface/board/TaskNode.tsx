import { memo } from 'react'
import type { NodeProps } from '@xyflow/react'
import { appStore } from '../state/store'
import { TaskCard } from './TaskCard'
import type { TaskFlowNode } from './types'

/** The canvas node of one task: hands its data to the card. */
export const TaskNode = memo(function TaskNode({ id, data, selected }: NodeProps<TaskFlowNode>) {
  const phaseId = data.task.phaseId
  const phaseColor = appStore((state) => state.currentProject()?.phases.find((phase) => phase.id === phaseId)?.color)
  return <TaskCard id={id} data={data} selected={selected} phaseColor={phaseColor} />
})
