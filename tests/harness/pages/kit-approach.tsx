import { useState } from 'react'
import { useApproach, useArmed } from '../../../interface/kit/approach'

// A row whose button gains a wrapper (as a tooltip's) once the pointer or the focus reaches the row: the same control in a new element.
export default function ApproachPage() {
  const approach = useApproach()
  const { armed } = useArmed(approach)
  const [presses, setPresses] = useState(0)
  const button = (
    <button type="button" className="border px-3 py-1" onClick={() => setPresses((count) => count + 1)}>
      Handling
    </button>
  )
  return (
    <main className="p-10">
      <output id="presses">{presses}</output>
      <div id="row" className="mt-10 flex w-80 gap-4 border p-6" onPointerEnter={() => approach.arm()} onFocus={() => approach.arm('focus')}>
        {armed ? <span data-armed="">{button}</span> : button}
      </div>
    </main>
  )
}
