import { useEffect, useState } from 'react'
import { ProcessBoard } from '../../../interface/board/ProcessBoard'
import { TooltipProvider } from '../../../interface/kit/tooltip'
import { appStore } from '../../../interface/state/store'
import { cardsProject } from './board-card-fixtures'
import { fixtureWorkspace, openFirstProject, publishPalette, storeSeed } from './board-fixtures'
import type { BoardHarness } from './board'

/*
 * The process board with the task-card fixtures. Query: stack = 0 turns card stacking off,
 * zoom = the defaultZoom setting, select = comma-separated task ids, motion = off.
 * `window.boardHarness` exposes the store like the board page does.
 */
const query = new URLSearchParams(location.search)

const harness: BoardHarness = { store: appStore, actions: null, phaseCalls: [], milestoneCalls: 0 }
window.boardHarness = harness

storeSeed(() => fixtureWorkspace(cardsProject(query.get('stack') !== '0')), query)
publishPalette()
const loaded = openFirstProject(query)

export default function BoardCardsPage() {
  const [ready, setReady] = useState(false)
  const project = appStore((state) => state.currentProject())
  useEffect(() => {
    void loaded.then(() => setReady(true))
  }, [])
  if (!ready || !project) return <output id="board-loading">…</output>
  return (
    <TooltipProvider delayDuration={350}>
      <div style={{ position: 'fixed', inset: 0 }}>
        <ProcessBoard
          key={project.id}
          project={project}
          focus={false}
          chain={false}
          onPhase={(id) => harness.phaseCalls.push(id ?? null)}
          onMilestone={() => (harness.milestoneCalls += 1)}
          onActions={(actions) => (harness.actions = actions)}
        />
      </div>
    </TooltipProvider>
  )
}
