import { memo, type CSSProperties } from 'react'
import { CircleHelp, LayoutDashboard, Network, PanelLeftClose, PanelLeftOpen, Search, Settings as SettingsIcon, ShieldCheck } from 'lucide-react'
import { useShallow } from 'zustand/react/shallow'
import { Button } from '../kit/button'
import { WithTooltip } from '../kit/tooltip'
import type { Project, Settings } from '../model/schema'
import { progressPercent } from '../model/rules'
import { shownProject } from '../state/shown-project'
import { appStore, type AppState } from '../state/store'
import { Sidebar, SidebarBranch, SidebarHoverHint, SidebarLabel, SidebarLink, SidebarScroll, SidebarTreeToggle } from './sidebar-kit'
import { projectViews } from './view-table'

type SidebarSetting = 'sidebarCollapsed' | 'sidebarProjectsExpanded' | 'sidebarBoardExpanded'

/** The sidebar's own settings are written outside the undo history, like every setting. */
function writeSetting(key: SidebarSetting, value: boolean) {
  appStore.getState().setSettings({ [key]: value })
}

/** Back to the dashboard: only the open project and task are cleared, the rest of the state stays. */
export function showDashboard() {
  appStore.getState().closeProject()
}

/**
 * A project's dot colour. A colour key is a known token; the free-text colour only ever goes into
 * `backgroundColor`, where a `url(…)` is no valid value and is never fetched.
 */
export function projectDotStyle(project: Pick<Project, 'colorKey' | 'color'>): CSSProperties {
  return { backgroundColor: project.colorKey ? `var(--task-${project.colorKey})` : project.color }
}

export type SidebarDialog = 'paletteOpen' | 'backupsOpen' | 'settingsOpen' | 'shortcutsOpen'

export interface AppSidebarProps {
  collapsed: boolean
  onOpen: (dialog: SidebarDialog) => void
}

const pick = (settings: Settings | undefined) => [settings?.sidebarProjectsExpanded ?? true, settings?.sidebarBoardExpanded ?? true] as const

// What the sidebar shows of the open project: a moved or edited card changes none of it, so it re-renders nothing here.
function sidebarProject(state: AppState) {
  const project = shownProject(state)
  if (!project) return null
  const { name, colorKey, color, tasks } = project
  return { name, colorKey, color, count: tasks.length, percent: progressPercent(tasks) }
}

export const AppSidebar = memo(function AppSidebar({ collapsed: c, onOpen }: AppSidebarProps) {
  const [projectsExpanded, boardExpanded] = appStore(useShallow((state) => pick(state.workspace?.settings)))
  const view = appStore((state) => state.view)
  const project = appStore(useShallow(sidebarProject))
  const boardViews = projectViews.filter((entry) => entry.id !== 'board')
  const percent = project?.percent ?? 0

  return (
    <Sidebar collapsed={c}>
      {/* Collapsed, the icon-only buttons keep the name their hidden text gave them. */}
      <button type="button" className="brand" aria-label={c ? 'Vestrand' : undefined} onClick={showDashboard}>
        <div className="brand-mark">
          <img src="/vestrand-logo.png" alt="" className="official-logo" />
        </div>
        {!c && (
          <>
            <span>vestrand</span>
            <small>LOCAL</small>
          </>
        )}
      </button>

      <Button
        variant="ghost"
        className="sidebar-search"
        aria-label={c ? 'Søg eller skriv kommando' : undefined}
        onClick={() => onOpen('paletteOpen')}
      >
        <Search size={16} />
        {!c && (
          <>
            <span>Søg eller skriv kommando</span>
            <kbd>⌃K</kbd>
          </>
        )}
      </Button>

      <SidebarScroll>
        <div className="sidebar-tree-heading">
          <button
            type="button"
            className={project ? 'side-link' : 'side-link active'}
            aria-label="Projekter"
            aria-current={project ? undefined : 'page'}
            onClick={showDashboard}
          >
            <LayoutDashboard size={17} />
            <SidebarLabel collapsed={c}>Projekter</SidebarLabel>
          </button>
          {project && !c && (
            <SidebarTreeToggle
              open={projectsExpanded}
              label="Projekter"
              controls="sidebar-project-branch"
              onChange={(open) => writeSetting('sidebarProjectsExpanded', open)}
            />
          )}
        </div>

        {project && (
          <SidebarBranch open={c || projectsExpanded} id="sidebar-project-branch">
            {!c && (
              <div key="project">
                <div className="sidebar-label active-project-label">Aktuelt projekt</div>
                <div className="sidebar-project">
                  <span style={projectDotStyle(project)} />
                  {project.name}
                </div>
              </div>
            )}
            <nav key="views" aria-label="Projektets visninger">
              <div className="sidebar-tree-heading">
                <SidebarLink
                  active={view === 'board'}
                  aria-label="Procesboard"
                  title={c ? 'Procesboard' : undefined}
                  onClick={() => appStore.getState().setView('board')}
                >
                  <Network size={17} />
                  <SidebarLabel collapsed={c}>Procesboard</SidebarLabel>
                </SidebarLink>
                {!c && (
                  <SidebarTreeToggle
                    open={boardExpanded}
                    label="Procesboard"
                    controls="sidebar-board-branch"
                    onChange={(open) => writeSetting('sidebarBoardExpanded', open)}
                  />
                )}
              </div>
              <SidebarBranch open={c || boardExpanded} id="sidebar-board-branch" nested={!c}>
                {boardViews.map(({ id, label, icon: Icon }) => (
                  <SidebarLink
                    key={id}
                    active={view === id}
                    aria-label={id === 'list' && !c ? `${label} ${project.count}` : label}
                    title={c ? label : undefined}
                    onClick={() => appStore.getState().setView(id)}
                  >
                    <Icon size={17} />
                    <SidebarLabel collapsed={c}>{label}</SidebarLabel>
                    {/* Keeps the count a word of its own in the name the link is read by. */}
                    {id === 'list' && !c && ' '}
                    {id === 'list' && !c && <small>{project.count}</small>}
                  </SidebarLink>
                ))}
              </SidebarBranch>
            </nav>
            {!c && (
              <div key="progress" className="sidebar-progress">
                <span>
                  Fremdrift <b>{percent}%</b>
                </span>
                <div>
                  <i style={{ width: `${percent}%` }} />
                </div>
              </div>
            )}
          </SidebarBranch>
        )}
      </SidebarScroll>

      <div className="sidebar-bottom">
        <button type="button" className="side-link" aria-label={c ? 'Sikkerhedskopier' : undefined} onClick={() => onOpen('backupsOpen')}>
          <ShieldCheck size={17} />
          {!c && 'Sikkerhedskopier'}
        </button>
        <button type="button" className="side-link" aria-label={c ? 'Indstillinger' : undefined} onClick={() => onOpen('settingsOpen')}>
          <SettingsIcon size={17} />
          {!c && 'Indstillinger'}
        </button>
        <div className="sidebar-footer">
          <WithTooltip label="Genveje · ?">
            <Button variant="ghost" size="icon" aria-label="Genveje" onClick={() => onOpen('shortcutsOpen')}>
              <CircleHelp size={16} />
            </Button>
          </WithTooltip>
          {!c && <span>Dit arbejde. Dit flow.</span>}
          <SidebarHoverHint label={c ? 'Fold sidebar ud' : 'Fold sidebar sammen'}>
            <Button
              variant="ghost"
              size="icon"
              aria-label={c ? 'Vis venstremenu' : 'Vis kun ikoner'}
              onClick={() => writeSetting('sidebarCollapsed', !c)}
            >
              {c ? <PanelLeftOpen size={16} /> : <PanelLeftClose size={16} />}
            </Button>
          </SidebarHoverHint>
        </div>
      </div>
    </Sidebar>
  )
})
