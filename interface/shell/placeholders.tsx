/**
 * Stand-ins for screens, views and dialogs that are not built yet. Each is named after what it
 * stands in for, takes that component's props and carries `data-placeholder`; each is replaced
 * by the real component when it lands.
 */
import type { ReactNode } from 'react'
import { Button } from '../kit/button'
import { DialogShell } from '../kit/dialog'
import type { ProjectTemplate } from '../model/factories'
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

export interface DashboardProps {
  onCreate: (template?: ProjectTemplate) => void
  onImport: () => void
  onRename: (project: Project) => void
  onDelete: (project: Project) => void
}

export function DashboardPlaceholder({ onCreate, onDelete }: DashboardProps) {
  const projects = appStore((state) => state.workspace?.projects ?? [])
  return (
    <Stand name="dashboard" title="Projekter">
      <ul className="shell-placeholder-list">
        {projects
          .filter((project) => !project.archived)
          .map((project) => (
            <li key={project.id}>
              <Button variant="outline" onClick={() => appStore.getState().openProject(project.id)}>
                {project.name}
              </Button>
              <Button variant="ghost" size="sm" onClick={() => onDelete(project)}>
                Slet
              </Button>
            </li>
          ))}
      </ul>
      <Button onClick={() => onCreate()}>Nyt projekt</Button>
    </Stand>
  )
}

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
