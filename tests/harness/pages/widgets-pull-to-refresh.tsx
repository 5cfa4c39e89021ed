import { useState } from 'react'
import { PullToRefresh } from '../../../interface/kit/pull-to-refresh'
import { seedSettings } from './widgets-settings'

seedSettings()

// A refreshable list; the refresh takes ?delay ms (1000), ?fail=1 makes it reject, ?busy=1 starts with the owner's busy flag set.
export default function PullToRefreshPage() {
  const query = new URLSearchParams(location.search)
  const [count, setCount] = useState(0)
  const [busy, setBusy] = useState(query.get('busy') === '1')
  const refresh = () =>
    new Promise<void>((resolve, reject) =>
      setTimeout(() => {
        setCount((n) => n + 1)
        if (query.get('fail') === '1') reject(new Error('refresh failed'))
        else resolve()
      }, Number(query.get('delay') ?? 1000)),
    )
  return (
    <main className="flex h-screen flex-col">
      <div className="flex gap-3 p-2 text-xs">
        <output id="count">{count}</output>
        <button id="toggle-busy" type="button" onClick={() => setBusy((b) => !b)}>
          busy {String(busy)}
        </button>
      </div>
      <PullToRefresh
        onRefresh={refresh}
        refreshing={busy}
        className="flex-1"
        ariaLabel="Projektoversigt"
        pullingLabel="Swipe ned for at opdatere"
        releaseLabel="Slip for at opdatere"
        refreshingLabel="Opdaterer projekter…"
      >
        <input id="field" aria-label="Søg" className="m-4 border p-1" />
        <ul className="p-4">
          {Array.from({ length: 60 }, (_, i) => (
            <li key={i} className="py-2">
              Projekt {i + 1}
            </li>
          ))}
        </ul>
      </PullToRefresh>
    </main>
  )
}
