import { useEffect, useState } from 'react'
import { ProcessBoard } from '../../../interface/board/ProcessBoard'
import { TooltipProvider } from '../../../interface/kit/tooltip'
import { colorKeys, taskPalettes } from '../../../interface/model/colors'
import { parseWorkspace } from '../../../interface/model/schema'
import { workspaceKey } from '../../../interface/state/persistence'
import { appStore } from '../../../interface/state/store'
import { cardsProject } from './board-card-fixtures'
import { fixtureWorkspace } from './board-fixtures'
import type { BoardHarness } from './board'

/*
 * The process board with the task-card fixtures. Query: stack = 0 turns card stacking off,
 * zoom = the defaultZoom setting, select = comma-separated task ids, motion = off.
 * `window.boardHarness` exposes the store like the board page does.
 */
const query = new URLSearchParams(location.search)

const harness: BoardHarness = { store: appStore, actions: null, phaseCalls: [], milestoneCalls: 0 }
window.boardHarness = harness

function seed(): void {
  if (localStorage.getItem(workspaceKey)) return
  const workspace = fixtureWorkspace(cardsProject(query.get('stack') !== '0'))
  if (query.get('motion') === 'off') workspace.settings.animations = false
  const zoom = query.get('zoom')
  if (zoom) workspace.settings.defaultZoom = Number(zoom)
  localStorage.setItem(workspaceKey, JSON.stringify(parseWorkspace(workspace)))
}

function publishPalette(): void {
  const root = document.documentElement
  const palette = taskPalettes.balanced
  root.dataset.taskPalette = 'balanced'
  for (const key of colorKeys) {
    root.style.setProperty(`--task-${key}`, palette.light[key])
    root.style.setProperty(`--task-dark-${key}`, palette.dark[key])
  }
}

seed()
publishPalette()
const loaded = appStore
  .getState()
  .ready()
  .then(() => {
    const project = appStore.getState().workspace?.projects[0]
    if (!project) return
    const select = query.get('select')
    appStore.setState({ projectId: project.id, view: 'board', selected: select ? select.split(',') : [] })
  })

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
