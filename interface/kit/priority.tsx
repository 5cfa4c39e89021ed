import type { TaskPriority } from '../model/schema'
import { cn } from './cn'
import { OptionSelect } from './select'
import './field-widgets.css'

export const priorityOrder: readonly TaskPriority[] = ['low', 'normal', 'high']

const marks: Record<TaskPriority, string> = { low: '!', normal: '!!', high: '!!!' }
export const priorityLabels: Record<TaskPriority, string> = { low: 'Lav', normal: 'Normal', high: 'Høj' }

export function PriorityMark({ value, className }: { value: TaskPriority; className?: string }) {
  return (
    <span className={cn('priority-mark', `priority-${value}`, className)}>
      <span className="priority-glyph" aria-hidden="true">
        {marks[value]}
      </span>
      {priorityLabels[value]}
    </span>
  )
}

export interface PrioritySelectProps {
  value: TaskPriority
  onChange: (value: TaskPriority) => void
}

export function PrioritySelect({ value, onChange }: PrioritySelectProps) {
  return (
    <OptionSelect
      label="Prioritet"
      value={value}
      options={priorityOrder.map((priority) => [priority, <PriorityMark key={priority} value={priority} />] as const)}
      className={`priority-choice priority-${value}`}
      onChange={(next) => onChange(next as TaskPriority)}
    />
  )
}
