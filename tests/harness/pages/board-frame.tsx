import { useEffect, useState } from 'react'
import { ProcessBoard } from '../../../interface/board/ProcessBoard'
import { TooltipProvider } from '../../../interface/kit/tooltip'
import type { BoardResolution, Workspace } from '../../../interface/model/schema'
import { appStore } from '../../../interface/state/store'
import type { BoardHarness } from './board'
import { fixtureProject, fixtureWorkspace, openFirstProject, publishPalette, storeSeed, type BoardSeed } from './board-fixtures'

/*
 * The process board for its header and phase column. Query: seed = basic | empty, resolution = day | week |
 * month, weekNumbers = 1, weekends = 0, dayWidth = px, lockPhase = phase id, lockMilestone = 1,
 * collapse = phase id, twinMilestone = 1 (a second milestone on the first one's day), height = every phase's height, order = reversed (the tasks stored last first), zoom = the defaultZoom setting, motion = off. `window.boardHarness` as on the board page.
 */
const query = new URLSearchParams(location.search)

const harness: BoardHarness = { store: appStore, actions: null, phaseCalls: [], milestoneCalls: 0 }
window.boardHarness = harness

function seed(): Workspace {
  const project = fixtureProject((query.get('seed') ?? 'basic') as BoardSeed)
  const resolution = query.get('resolution')
  if (resolution) project.board.resolution = resolution as BoardResolution
  if (query.get('weekNumbers') === '1') project.board.weekNumbers = true
  if (query.get('weekends') === '0') project.board.weekends = false
  const dayWidth = query.get('dayWidth')
  if (dayWidth) project.board.dayWidth = Number(dayWidth)
  const height = query.get('height')
  for (const phase of project.phases) {
    if (height) phase.height = Number(height)
    if (phase.id === query.get('lockPhase')) phase.locked = true
    if (phase.id === query.get('collapse')) phase.collapsed = true
  }
  if (query.get('order') === 'reversed') project.tasks.reverse()
  if (query.get('lockMilestone') === '1') for (const milestone of project.milestones) milestone.locked = true
  // A second milestone on the first one's day.
  if (query.get('twinMilestone') === '1') {
    const [first] = project.milestones
    project.milestones.push({ ...first, id: 'm2', name: 'Aflevering af rapport', icon: 'diamond', type: 'delivery', color: '#4a7bd0' })
  }
  return fixtureWorkspace(project)
}

storeSeed(seed, query)
publishPalette()
const loaded = openFirstProject()

export default function BoardFramePage() {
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
          focus={query.get('focus') === '1'}
          chain={false}
          onPhase={(id) => harness.phaseCalls.push(id ?? null)}
          onMilestone={() => (harness.milestoneCalls += 1)}
          onActions={(actions) => (harness.actions = actions)}
        />
      </div>
    </TooltipProvider>
  )
}
