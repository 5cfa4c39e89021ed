import type { CSSProperties } from 'react'
import { Handle, Position } from '@xyflow/react'
import { Check } from 'lucide-react'
import { cn } from '../kit/cn'
import { defaultPhaseColor, phaseTintColor } from '../model/colors'
import { statusLabels, type Project } from '../model/schema'
import type { TaskNodeData } from './types'
import './card.css'

export interface TaskCardProps {
  id: string
  data: TaskNodeData
  selected: boolean
  /** The colour of the task's phase, for cards painted in their phase's colour. */
  phaseColor: string | undefined
}

function inheritedColors(data: TaskNodeData, phaseColor: string | undefined): CSSProperties {
  const { task } = data
  const phases = [{ id: task.phaseId, color: phaseColor ?? defaultPhaseColor }] as Project['phases']
  const project = { phases } as Project
  return {
    '--inherited-light': phaseTintColor(project, task, 'light'),
    '--inherited-dark': phaseTintColor(project, task, 'dark'),
  } as CSSProperties
}

/** The card drawn inside a task node: title and status on the task's colour. */
export function TaskCard({ data, selected, phaseColor }: TaskCardProps) {
  const { task } = data
  const phaseColored = task.colorMode === 'phase'
  const completed = task.status === 'completed'
  const status = data.blocked && !completed ? 'blocked' : task.status
  return (
    <div
      className={cn(
        'post-it',
        task.color,
        phaseColored && 'phase-colored',
        completed && 'completed',
        selected && 'is-selected',
        data.compact && 'stack-compact',
        data.stackCount > 0 && 'has-stack',
      )}
      style={phaseColored ? inheritedColors(data, phaseColor) : undefined}
    >
      <Handle type="target" position={Position.Left} />
      <Handle type="source" position={Position.Right} />
      <div className="note-top">
        <span className={cn('note-status', data.blocked && 'blocked')}>
          {completed ? <Check size={11} /> : <i className={cn('status-dot', status)} />}
          {statusLabels[status]}
        </span>
      </div>
      <div className="note-title">{task.title}</div>
    </div>
  )
}
