import type { ReactNode } from 'react'
import { ChevronDownIcon } from 'lucide-react'
import { useApproach, useArmed } from '../kit/approach'
import { cn } from '../kit/cn'
import { fieldSurface } from '../kit/input'
import { selectTriggerClasses } from '../kit/select'

const openingKeys = new Set([' ', 'Enter', 'ArrowDown', 'ArrowUp'])

export interface RowSelectProps {
  label: string
  /** What the closed select shows: the chosen option's label. */
  valueText: ReactNode
  className?: string
  /** The real select, opened at once; mounted on the first use of the stand-in and kept from then on. */
  children: () => ReactNode
}

/**
 * A closed select renders all of its options, and a long table holds three per row: until first used,
 * a row shows a trigger of the same look, label and value text, which opens the real select.
 */
export function RowSelect({ label, valueText, className, children }: RowSelectProps) {
  const approach = useApproach()
  if (useArmed(approach).armed) return children()
  return (
    <button
      type="button"
      role="combobox"
      aria-expanded="false"
      aria-autocomplete="none"
      aria-label={label}
      data-slot="select-trigger"
      data-size="default"
      className={cn(fieldSurface, selectTriggerClasses, className)}
      onPointerDown={(event) => {
        if (event.button !== 0 || event.ctrlKey) return
        // As the select's own trigger: open on press, keep the focus from moving first.
        event.preventDefault()
        approach.arm('open')
      }}
      onKeyDown={(event) => {
        if (!openingKeys.has(event.key)) return
        event.preventDefault()
        approach.arm('open')
      }}
    >
      <span data-slot="select-value">
        <span className="flex items-center gap-2">{valueText}</span>
      </span>
      <ChevronDownIcon className="size-4 opacity-50" aria-hidden="true" />
    </button>
  )
}
