import { useState } from 'react'
import { DatePicker } from '../../../interface/kit/date-picker'
import { seedSettings } from './widgets-settings'

seedSettings()

// A picker on a day (?value=…), an empty one and a disabled one (a locked milestone).
export default function DatePickerPage() {
  const [day, setDay] = useState(new URLSearchParams(location.search).get('value') ?? '2025-03-03')
  const [empty, setEmpty] = useState('')
  const [changes, setChanges] = useState(0)
  return (
    <main className="flex w-[260px] flex-col gap-3 p-6">
      <output id="value">{day}</output>
      <output id="changes">{changes}</output>
      <div id="picked">
        <DatePicker
          label="Start"
          value={day}
          onChange={(next) => {
            setDay(next)
            setChanges((n) => n + 1)
          }}
        />
      </div>
      <div id="empty">
        <DatePicker label="Deadline" value={empty} onChange={setEmpty} />
      </div>
      <div id="locked">
        <DatePicker label="Låst" value="2025-06-01" onChange={() => undefined} disabled />
      </div>
    </main>
  )
}
