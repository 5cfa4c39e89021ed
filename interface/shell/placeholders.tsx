/**
 * Stand-ins for screens, views and dialogs that are not built yet. Each is named after what it
 * stands in for, takes that component's props and carries `data-placeholder`; each is replaced
 * by the real component when it lands.
 */
import type { ReactNode } from 'react'
import { Button } from '../kit/button'
import { DialogShell } from '../kit/dialog'
import type { Project } from '../model/schema'
import { appStore } from '../state/store'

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

export function SidebarPlaceholder({ onBackups }: { onBackups?: () => void }) {
  return (
    <aside className="sidebar shell-placeholder-sidebar" data-placeholder="sidebar">
      <img src="/vestrand-logo.png" alt="" width={28} height={28} />
      <strong>Vestrand</strong>
      <button type="button" className="side-link" onClick={onBackups}>
        Sikkerhedskopier
      </button>
    </aside>
  )
}

export interface TopBarProps {
  saveBusy: boolean
  /** The explicit save ("Gem"). */
  onSave: () => void
}

export function TopBarPlaceholder({ saveBusy, onSave }: TopBarProps) {
  const open = appStore((state) => state.projectId !== null)
  const failed = appStore((state) => state.saveStatus === 'error')
  const error = appStore((state) => state.error)
  const unsaved = appStore((state) => state.needsSave)
  return (
    <header className="topbar shell-placeholder-topbar" data-placeholder="topbar">
      {!failed && <span className="save-status">{unsaved ? 'Ikke gemt' : 'Gemt lokalt'}</span>}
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
      <Button variant="ghost" size="sm" className={failed ? undefined : 'ml-auto'} disabled={saveBusy} onClick={onSave}>
        Gem
      </Button>
    </header>
  )
}

export function ProjectHeaderPlaceholder({ project, onEdit, onExport, children }: { project: Project; onEdit: () => void; onExport?: () => void; children?: ReactNode }) {
  return (
    <div className="shell-placeholder-header" data-placeholder="project-header">
      <h1>
        <button type="button" aria-label="Omdøb projekt" onClick={onEdit}>
          {project.name}
        </button>
      </h1>
      {onExport && (
        <Button variant="outline" size="sm" onClick={onExport}>
          Eksportér
        </Button>
      )}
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

export const WorkViewPlaceholder = viewPlaceholder('work', 'Arbejdsflow')

function PlaceholderDialog({ name, title, onClose }: { name: string; title: string; onClose: () => void }) {
  return (
    <DialogShell open onClose={onClose} title={title}>
      <p data-placeholder={name}>{notBuilt}</p>
    </DialogShell>
  )
}

export function ImportDialogPlaceholder({ onClose }: { current?: Project; onClose: () => void; onImported: (projectId: string) => void }) {
  return <PlaceholderDialog name="import-dialog" title="Importér" onClose={onClose} />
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
