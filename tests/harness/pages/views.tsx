import { useEffect, useState } from 'react'
import { ProcessBoard } from '../../../interface/board/ProcessBoard'
import { TooltipProvider } from '../../../interface/kit/tooltip'
import { parseWorkspace, type Workspace } from '../../../interface/model/schema'
import { viewComponent } from '../../../interface/shell/views'
import { appStore, type ViewId } from '../../../interface/state/store'
import { TaskPanel } from '../../../interface/views/TaskPanel'
import { fixtureProject, fixtureWorkspace, manyWorkspace, openFirstProject, publishPalette, storeSeed, type BoardSeed } from './board-fixtures'

/*
 * A project view and the task panel on a seeded store. Query: view = a view id (board by default),
 * seed = many (2,000 cards, or `cards`) | basic | empty | workspace (100 projects of 100 cards, not saved; the first is opened),
 * task = the id of a task to open in the panel. `window.viewsHarness` exposes the store.
 */
const query = new URLSearchParams(location.search)

declare global {
  interface Window {
    viewsHarness: { store: typeof appStore }
  }
}

window.viewsHarness = { store: appStore }

function seed(): Workspace {
  return fixtureWorkspace(fixtureProject((query.get('seed') ?? 'many') as BoardSeed, Number(query.get('cards') ?? 2000)))
}

// The large workspace is more than local storage holds: it goes straight into the store, and its saves fail.
if (query.get('seed') === 'workspace') appStore.setState({ workspace: parseWorkspace(manyWorkspace(100, 100)) })
else storeSeed(seed, query)
publishPalette()
const view = (query.get('view') ?? 'board') as ViewId
const loaded = openFirstProject(query).then(() => {
  appStore.setState({ view })
  const task = query.get('task')
  if (task) appStore.getState().openTask(task)
})

export default function ViewsPage() {
  const [ready, setReady] = useState(false)
  const project = appStore((state) => state.currentProject())
  useEffect(() => {
    void loaded.then(() => setReady(true))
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
