import { useEffect, useState, type ReactNode } from 'react'
import { MotionConfig } from 'motion/react'
import { Dashboard } from '../../../interface/dashboard/Dashboard'
import { ProjectCard, type ProjectCardProps } from '../../../interface/dashboard/ProjectCard'
import type { ProjectTemplate } from '../../../interface/model/factories'
import { today } from '../../../interface/model/dates'
import type { Project } from '../../../interface/model/schema'
import { applyRootSettings } from '../../../interface/shell/root-settings'
import { Toast } from '../../../interface/shell/Toast'
import { appStore } from '../../../interface/state/store'
import { storeSeed } from './board-fixtures'
import { folderWorkspace, numberedWorkspace, variedWorkspace } from './dashboard-fixtures'
import '../../../interface/shell/shell.css'

/*
 * The dashboard alone on the real store, its workspace stored in local storage as in a browser.
 * ?seed=varied (default), folders, or numbered with ?count; ?name sets the user name.
 * As in the shell, an opened project takes the dashboard's place (a stand-in naming the project).
 * `window.dashboardHarness` exposes the store, records every call into the shell and counts card renders by id;
 * `exportResult` decides what the stand-in project-file writer does: "written", "cancelled", or an error text.
 */
export interface ShellCall {
  name: 'create' | 'import' | 'rename' | 'delete' | 'export'
  arg?: string
}

export interface DashboardHarness {
  store: typeof appStore
  calls: ShellCall[]
  cardRenders: Record<string, number>
  exportResult: string
}

declare global {
  interface Window {
    dashboardHarness: DashboardHarness
  }
}

const query = new URLSearchParams(location.search)
const harness: DashboardHarness = { store: appStore, calls: [], cardRenders: {}, exportResult: 'written' }
window.dashboardHarness = harness

// The memoised card's inner component, wrapped before the first render so each of its renders is counted.
const card = ProjectCard as unknown as { type: (props: ProjectCardProps) => ReactNode }
const draw = card.type
card.type = (props) => {
  harness.cardRenders[props.project.id] = (harness.cardRenders[props.project.id] ?? 0) + 1
  return draw(props)
}

storeSeed(() => {
  const seed = query.get('seed')
  const workspace =
    seed === 'numbered' ? numberedWorkspace(Number(query.get('count') ?? 500)) : seed === 'folders' ? folderWorkspace() : variedWorkspace(today())
  workspace.settings.userName = query.get('name') ?? ''
  if (document.documentElement.classList.contains('dark')) workspace.settings.theme = 'dark'
  return workspace
}, query)

const record = (name: ShellCall['name'], arg?: string) => harness.calls.push(arg === undefined ? { name } : { name, arg })

async function exportProjectFile(project: Project): Promise<boolean> {
  record('export', project.id)
  const result = harness.exportResult
  if (result === 'written') return true
  if (result === 'cancelled') return false
  throw result
}

export default function DashboardPage() {
  const settings = appStore((state) => state.workspace?.settings)
  const projectId = appStore((state) => state.projectId)
  const [loaded, setLoaded] = useState(false)
  useEffect(() => {
    void appStore
      .getState()
      .ready()
      .then(() => {
        // The benchmark times the dashboard's first render from here.
        performance.mark('dashboard-render-start')
        setLoaded(true)
      })
  }, [])
  useEffect(() => {
    if (settings) applyRootSettings(document.documentElement, settings, false)
  }, [settings])
  if (!loaded || !settings) return null
  return (
    <MotionConfig reducedMotion="user" transition={{ duration: settings.animations ? 0.18 : 0 }}>
      <main className="main-area" style={{ height: '100vh' }}>
        {projectId !== null ? (
          <p className="project-stand-in" data-project-id={projectId} />
        ) : (
          <Dashboard
            onCreate={(template?: ProjectTemplate) => record('create', template)}
            onImport={() => record('import')}
            onRename={(project) => record('rename', project.id)}
            onDelete={(project) => record('delete', project.id)}
            exportProjectFile={exportProjectFile}
          />
        )}
      </main>
      <Toast />
    </MotionConfig>
  )
}
