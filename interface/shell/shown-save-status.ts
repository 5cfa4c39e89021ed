import { useEffect, useState } from 'react'
import type { SaveStatus as Status } from '../state/store-types'

/** How long a save runs before the status says "Gemmer…". */
export const savingShownAfter = 150

// A save that ends sooner leaves the status as it was. Every edit saves, and in software rendering each change of the
// status is a frame of its own: "Gemmer…" and back for a few milliseconds per key was a third of a keystroke's cost,
// and only a flicker to the eye.
export function useShownStatus(status: Status): Status {
  const [settled, setSettled] = useState<Status>(status === 'saving' ? 'saved' : status)
  const [late, setLate] = useState(false)
  if (status !== 'saving' && status !== settled) setSettled(status)
  if (status !== 'saving' && late) setLate(false)
  useEffect(() => {
    if (status !== 'saving') return
    const timer = window.setTimeout(() => setLate(true), savingShownAfter)
    return () => clearTimeout(timer)
  }, [status])
  return status === 'saving' && !late ? settled : status
}
