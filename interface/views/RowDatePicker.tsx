import { useApproach, useArmed } from '../kit/approach'
import { DatePicker, DatePickerFace } from '../kit/date-picker'
import type { DateString } from '../model/dates'

export interface RowDatePickerProps {
  label: string
  value: DateString
  onChange: (value: DateString) => void
}

/**
 * A long table holds a date picker per row: until first used, a row shows the picker's closed face with its name,
 * and its first press (a click, Enter or Space) builds the real picker already open.
 */
export function RowDatePicker({ label, value, onChange }: RowDatePickerProps) {
  const approach = useApproach()
  if (useArmed(approach).armed) return <DatePicker defaultOpen label={label} value={value} onChange={onChange} />
  return <DatePickerFace label={label} value={value} aria-haspopup="dialog" aria-expanded="false" onClick={() => approach.arm('open')} />
}
