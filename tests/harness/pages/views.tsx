import { useEffect, useState } from 'react'
import { TooltipProvider } from '../../../interface/kit/tooltip'
import { TaskPanelPlaceholder as TaskPanel } from '../../../interface/shell/placeholders'
import { viewComponent } from '../../../interface/shell/views'
import { parseWorkspace, type Workspace } from '../../../interface/model/schema'
import { appStore, type ViewId } from '../../../interface/state/store'
import { fixtureProject, fixtureWorkspace, manyWorkspace, openFirstProject, publishPalette, storeSeed, type BoardSeed } from './board-fixtures'

/*
 * One project view on a seeded store, with the task panel after it, as the shell mounts them.
 * Query: view = a view id (the shell's `viewComponent` picks the component), seed = basic | empty | many
 * (cards = how many, days = the period) | workspace (100 projects of 100 cards, the middle one open).
 * `window.viewsHarness` exposes the store; the benchmark times the first render from the mark `view-render-start`.
 */
const query = new URLSearchParams(location.search)
const seedName = query.get('seed') ?? 'basic'

declare global {
  interface Window {
    viewsHarness: { store: typeof appStore }
  }
}
window.viewsHarness = { store: appStore }

function seed(): Workspace {
  const days = query.get('days')
  return fixtureWorkspace(fixtureProject(seedName as BoardSeed, Number(query.get('cards') ?? 2000), days ? Number(days) : undefined))
}

// The 100 × 100 workspace is larger than local storage holds: it goes into the store after loading.
if (seedName !== 'workspace') storeSeed(seed, query)
publishPalette()
const loaded = openFirstProject().then(() => {
  if (seedName === 'workspace') {
    const workspace = parseWorkspace(manyWorkspace(100, 100))
    appStore.setState({ workspace, projectId: workspace.projects[50].id })
  }
  appStore.setState({ view: (query.get('view') ?? 'list') as ViewId })
})

export default function ViewsPage() {
  const [ready, setReady] = useState(false)
  const project = appStore((state) => state.currentProject())
  const view = appStore((state) => state.view)
  useEffect(() => {
    void loaded.then(() => {
      performance.mark('view-render-start')
      setReady(true)
    })
  }, [])
  if (!ready || !project) return <output id="views-loading">…</output>
  const View = viewComponent(view)
  return (
    <TooltipProvider delayDuration={350}>
      <div className="project-view" style={{ position: 'fixed', inset: 0, display: 'flex' }}>
        {View === 'board' ? null : <View key={`${project.id}:${view}`} project={project} />}
      </div>
      <TaskPanel key={project.id} project={project} />
    </TooltipProvider>
  )
}
