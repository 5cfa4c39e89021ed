import { useEffect, useState } from 'react'
import { TooltipProvider } from '../../../interface/kit/tooltip'
import { ProcessBoard } from '../../../interface/board/ProcessBoard'
import { viewComponent } from '../../../interface/shell/views'
import { parseWorkspace, type Workspace } from '../../../interface/model/schema'
import { isDesktop } from '../../../interface/state/platform'
import { appStore, type ViewId } from '../../../interface/state/store'
import { TaskPanel } from '../../../interface/views/TaskPanel'
import { fixtureProject, fixtureWorkspace, manyWorkspace, openFirstProject, publishPalette, storeSeed, type BoardSeed } from './board-fixtures'

/*
 * One project view on a seeded store, with the task panel after it, as the shell mounts them.
 * Query: view = a view id (the shell's `viewComponent` picks the component), seed = basic | empty | many
 * (cards = how many, days = the period) | workspace (100 projects of 100 cards, the middle one open);
 * task = the id of a task to open in the panel.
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

// The 100 × 100 workspace is larger than local storage holds, and with a stand-in desktop bridge the store does
// not read local storage: then the seed goes into the store after loading.
const direct = seedName === 'workspace' || isDesktop
if (!direct) storeSeed(seed, query)
publishPalette()
const loaded = openFirstProject().then(() => {
  if (direct) {
    const workspace = parseWorkspace(seedName === 'workspace' ? manyWorkspace(100, 100) : seed())
    appStore.setState({ workspace, projectId: workspace.projects[seedName === 'workspace' ? 50 : 0].id })
  }
  appStore.setState({ view: (query.get('view') ?? 'list') as ViewId })
  const task = query.get('task')
  if (task) appStore.getState().openTask(task)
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
        {View === 'board' ? (
          <ProcessBoard key={project.id} project={project} focus={false} chain={false} onPhase={() => undefined} onMilestone={() => undefined} onActions={() => undefined} />
        ) : (
          <View key={`${project.id}:${view}`} project={project} />
        )}
      </div>
      <TaskPanel key={project.id} project={project} />
    </TooltipProvider>
  )
}
