import { useEffect, useState } from 'react'
import { ProcessBoard } from '../../../interface/board/ProcessBoard'
import type { BoardActions } from '../../../interface/board/types'
import { TooltipProvider } from '../../../interface/kit/tooltip'
import type { Workspace } from '../../../interface/model/schema'
import { appStore } from '../../../interface/state/store'
import { fixtureProject, fixtureWorkspace, openFirstProject, publishPalette, storeSeed, type BoardSeed } from './board-fixtures'

/*
 * The process board on a seeded store. Query: seed = basic | empty | many (cards = how many, days = the period), focus = 1,
 * chain = 1, grid = 0, minimap = 0, zoom = the defaultZoom setting, select = comma-separated task ids.
 * The workspace is saved to local storage like in a browser, so a reload opens what was saved; a fresh
 * browser context starts from the seed. `window.boardHarness` exposes the store, the latest board
 * actions and the calls the board made to the shell.
 */
const query = new URLSearchParams(location.search)

export interface BoardHarness {
  store: typeof appStore
  actions: BoardActions | null
  phaseCalls: (string | null)[]
  milestoneCalls: number
}

declare global {
  interface Window {
    boardHarness: BoardHarness
  }
}

const harness: BoardHarness = { store: appStore, actions: null, phaseCalls: [], milestoneCalls: 0 }
window.boardHarness = harness

function seed(): Workspace {
  const days = query.get('days')
  const project = fixtureProject((query.get('seed') ?? 'basic') as BoardSeed, Number(query.get('cards') ?? 1000), days ? Number(days) : undefined)
  if (query.get('grid') === '0') project.board.grid = false
  if (query.get('minimap') === '0') project.board.minimap = false
  return fixtureWorkspace(project)
}

storeSeed(seed, query)
publishPalette()
const loaded = openFirstProject(query)

export default function BoardPage() {
  const [ready, setReady] = useState(false)
  const project = appStore((state) => state.currentProject())
  useEffect(() => {
    void loaded.then(() => {
      // The benchmark times the board's first render from here.
      performance.mark('board-render-start')
      setReady(true)
    })
  }, [])
  if (!ready || !project) return <output id="board-loading">…</output>
  return (
    <TooltipProvider delayDuration={350}>
      <div style={{ position: 'fixed', inset: 0 }}>
        <ProcessBoard
          key={project.id}
          project={project}
          focus={query.get('focus') === '1'}
          chain={query.get('chain') === '1'}
          onPhase={(id) => harness.phaseCalls.push(id ?? null)}
          onMilestone={() => (harness.milestoneCalls += 1)}
          onActions={(actions) => (harness.actions = actions)}
        />
      </div>
    </TooltipProvider>
  )
}
