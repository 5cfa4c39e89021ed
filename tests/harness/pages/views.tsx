import { useEffect, useState } from 'react'
import { ProcessBoard } from '../../../interface/board/ProcessBoard'
import { TooltipProvider } from '../../../interface/kit/tooltip'
import { parseWorkspace, type Workspace } from '../../../interface/model/schema'
import { waitForFont } from '../../../interface/shell/startup'
import { viewComponent } from '../../../interface/shell/views'
import { shownProject } from '../../../interface/state/shown-project'
import { appStore, type ViewId } from '../../../interface/state/store'
import { seedStore } from '../../../interface/state/testing/seed'
import { TaskPanel } from '../../../interface/views/TaskPanel'
import { fixtureProject, fixtureWorkspace, manyWorkspace, openFirstProject, publishPalette, type BoardSeed } from './board-fixtures'

/*
 * A project view and the task panel on a seeded store. Query: view = a view id (board by default),
 * seed = many (2,000 cards, or `cards`) | basic | empty | workspace (100 projects of 100 cards; the first is opened),
 * task = the id of a task to open in the panel. `window.viewsHarness` exposes the store.
 */
const query = new URLSearchParams(location.search)

declare global {
  interface Window {
    viewsHarness: { store: typeof appStore }
  }
}

window.viewsHarness = { store: appStore }

// The seed goes straight into the store; its saves go where the platform sends them (local storage, or a
// desktop bridge that a test or benchmark has put in place), so a reload starts from the seed again.
const seed = query.get('seed') ?? 'many'
const workspace: Workspace =
  seed === 'workspace' ? manyWorkspace(100, 100) : fixtureWorkspace(fixtureProject(seed as BoardSeed, Number(query.get('cards') ?? 2000)))
if (query.get('motion') === 'off') workspace.settings.animations = false
seedStore(appStore, { workspace: parseWorkspace(workspace) })
publishPalette()
const view = (query.get('view') ?? 'board') as ViewId
// As in the app, whose screens show once the display font is there: a font arriving mid-render lays the view out twice.
const loaded = Promise.all([openFirstProject(query), waitForFont(document.fonts)]).then(() => {
  seedStore(appStore, { view })
  const task = query.get('task')
  if (task) appStore.getState().openTask(task)
})

export default function ViewsPage() {
  const [ready, setReady] = useState(false)
  // As the shell draws it: typing in fields that only the panel shows leaves the view and board behind it alone.
  const project = appStore(shownProject)
  useEffect(() => {
    void loaded.then(() => {
      // The benchmark times a view's first render from here.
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
      <TaskPanel key={project.id} project={project} onSavingLost={() => undefined} />
    </TooltipProvider>
  )
}
