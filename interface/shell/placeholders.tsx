/**
 * Stand-ins for screens, views and dialogs that are not built yet. Each is named after what it
 * stands in for, takes that component's props and carries `data-placeholder`; each is replaced
 * by the real component when it lands.
 */
import type { ReactNode } from 'react'
import { Button } from '../kit/button'
import { DialogShell } from '../kit/dialog'
import type { ProjectTemplate } from '../model/factories'
import type { Phase, Project } from '../model/schema'
import { appStore } from '../state/store'
import type { ViewportSnapshot } from '../board/types'

const notBuilt = 'Denne del er endnu ikke bygget.'

function Stand({ name, title, children }: { name: string; title: string; children?: ReactNode }) {
  return (
    <section className="shell-placeholder" data-placeholder={name}>
      <h2>{title}</h2>
      <p>{notBuilt}</p>
      {children}
    </section>
  )
}

export function IntroPlaceholder({ onEnter }: { onEnter: () => void }) {
  const enter = () => {
    onEnter()
    appStore.getState().change((workspace) => {
      workspace.settings.onboarded = true
    }, false)
  }
  return (
    <main className="intro-placeholder" data-placeholder="intro">
      <Stand name="intro-body" title="Velkommen til Vestrand">
        <Button onClick={enter}>Fortsæt</Button>
      </Stand>
    </main>
  )
}

export function SidebarPlaceholder() {
  return (
    <aside className="sidebar shell-placeholder-sidebar" data-placeholder="sidebar">
      <img src="/vestrand-logo.png" alt="" width={28} height={28} />
      <strong>Vestrand</strong>
    </aside>
  )
}

export function TopBarPlaceholder() {
  const open = appStore((state) => state.projectId !== null)
  const failed = appStore((state) => state.saveStatus === 'error')
  const error = appStore((state) => state.error)
  return (
    <header className="topbar shell-placeholder-topbar" data-placeholder="topbar">
      {open && (
        <Button variant="ghost" size="sm" onClick={() => appStore.getState().closeProject()}>
          Projekter
        </Button>
      )}
      {failed && (
        <Button variant="outline" size="sm" className="ml-auto" title={error} onClick={() => void appStore.getState().retrySave()}>
          Gemning fejlede · prøv igen
        </Button>
      )}
    </header>
  )
}

export function ProjectHeaderPlaceholder({ project, children }: { project: Project; children?: ReactNode }) {
  return (
    <div className="shell-placeholder-header" data-placeholder="project-header">
      <h1>{project.name}</h1>
      {children}
    </div>
  )
}

export function ExitFocusPlaceholder({ onExit }: { onExit: () => void }) {
  return (
    <button type="button" className="exit-focus" data-placeholder="exit-focus" onClick={onExit}>
      Tilbage <kbd>Esc</kbd>
    </button>
  )
}

function viewPlaceholder(name: string, title: string) {
  return function ViewPlaceholder({ project }: { project: Project }) {
    return <Stand name={name} title={`${title} · ${project.name}`} />
  }
}

export const OverviewViewPlaceholder = viewPlaceholder('overview', 'Overblik')
export const TaskListViewPlaceholder = viewPlaceholder('list', 'Opgaveliste')
export const TimelineViewPlaceholder = viewPlaceholder('timeline', 'Tidslinje')
export const CalendarViewPlaceholder = viewPlaceholder('calendar', 'Kalender')
export const WorkViewPlaceholder = viewPlaceholder('work', 'Arbejdsflow')

export function TaskPanelPlaceholder({ project }: { project: Project }) {
  const taskId = appStore((state) => state.taskId)
  const task = project.tasks.find((candidate) => candidate.id === taskId)
  if (!task) return null
  return (
    <DialogShell open onClose={() => appStore.getState().openTask(null)} title={task.title}>
      <p data-placeholder="task-panel">{notBuilt}</p>
    </DialogShell>
  )
}

function PlaceholderDialog({ name, title, onClose }: { name: string; title: string; onClose: () => void }) {
  return (
    <DialogShell open onClose={onClose} title={title}>
      <p data-placeholder={name}>{notBuilt}</p>
    </DialogShell>
  )
}

export function ProjectDialogPlaceholder({ onClose, project }: { open: boolean; onClose: () => void; project?: Project; template?: ProjectTemplate }) {
  return <PlaceholderDialog name="project-dialog" title={project ? 'Redigér projekt' : 'Nyt projekt'} onClose={onClose} />
}

export function PhaseDialogPlaceholder({ onClose, phase }: { open: boolean; onClose: () => void; project: Project; phase?: Phase }) {
  return <PlaceholderDialog name="phase-dialog" title={phase ? phase.name : 'Ny fase'} onClose={onClose} />
}

export function MilestonesDialogPlaceholder({ onClose }: { open: boolean; onClose: () => void; project: Project }) {
  return <PlaceholderDialog name="milestones-dialog" title="Milepæle" onClose={onClose} />
}

export function SettingsDialogPlaceholder({ onClose }: { open: boolean; onClose: () => void }) {
  return <PlaceholderDialog name="settings-dialog" title="Indstillinger" onClose={onClose} />
}

export function BackupsDialogPlaceholder({ onClose }: { open: boolean; onClose: () => void }) {
  return <PlaceholderDialog name="backups-dialog" title="Sikkerhedskopier" onClose={onClose} />
}

export function ExportDialogPlaceholder({ onClose }: { open: boolean; onClose: () => void; project: Project; viewport?: ViewportSnapshot }) {
  return <PlaceholderDialog name="export-dialog" title="Eksportér" onClose={onClose} />
}

export function ImportDialogPlaceholder({ onClose }: { current?: Project; onClose: () => void; onImported: (projectId: string) => void }) {
  return <PlaceholderDialog name="import-dialog" title="Importér" onClose={onClose} />
}

export function CloseConfirmPlaceholder({ onClose }: { onClose: () => void }) {
  return <PlaceholderDialog name="close-confirm" title="Gem ændringer før du lukker?" onClose={onClose} />
}

export function DeleteConfirmPlaceholder({ project, onClose }: { project: Project; onClose: () => void }) {
  return <PlaceholderDialog name="delete-confirm" title={`Slet ${project.name}`} onClose={onClose} />
}

export function CommandPalettePlaceholder({ open, onOpenChange }: { open: boolean; onOpenChange: (open: boolean) => void }) {
  if (!open) return null
  return <PlaceholderDialog name="command-palette" title="Kommandopalet" onClose={() => onOpenChange(false)} />
}

export function ShortcutsDialogPlaceholder({ onClose }: { onClose: () => void }) {
  return <PlaceholderDialog name="shortcuts-dialog" title="Genveje" onClose={onClose} />
}
