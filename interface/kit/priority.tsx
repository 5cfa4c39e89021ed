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
  defaultOpen?: boolean
}

/** The class list of the priority select's trigger, tinted by its value. */
export const priorityChoiceClass = (value: TaskPriority) => `priority-choice priority-${value}`

export function PrioritySelect({ value, onChange, defaultOpen }: PrioritySelectProps) {
  return (
    <OptionSelect
      defaultOpen={defaultOpen}
      label="Prioritet"
      value={value}
      options={priorityOrder.map((priority) => [priority, <PriorityMark key={priority} value={priority} />] as const)}
      className={priorityChoiceClass(value)}
      onChange={(next) => onChange(next as TaskPriority)}
    />
  )
}
