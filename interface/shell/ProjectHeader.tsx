import { memo, useLayoutEffect, useMemo, useRef, type MouseEvent, type RefObject } from 'react'
import { Download, Redo2, Settings as SettingsIcon, Undo2 } from 'lucide-react'
import { Button } from '../kit/button'
import { CreateMenu, type CreateMenuItem } from '../kit/create-menu'
import { useScreenHeading } from '../kit/focus-successor'
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../kit/dropdown-menu'
import { WithTooltip } from '../kit/tooltip'
import type { Project } from '../model/schema'
import { appStore } from '../state/store'
import { backupWithToast } from './shell-actions'

export const emptyDescription = 'Skab overblik. Find dit flow.'

export interface ProjectHeaderProps {
  projectId: string
  name: string
  description: string
  phases: Project['phases']
  onEdit: () => void
  onMilestones: () => void
  onImport: () => void
  onExport: () => void
}

/** One "Ny opgave" entry per phase, in phase order; a locked phase is listed but cannot be chosen. */
export function newTaskItems(project: Pick<Project, 'phases'>, add: (phaseId: string) => void): CreateMenuItem[] {
  return project.phases.map((phase) => ({
    label: phase.name,
    color: phase.color,
    description: 'Ny opgave · arver fasens farve',
    disabled: phase.locked,
    onSelect: () => add(phase.id),
  }))
}

/** The open project's title, description and actions; memoised, so an edit that changes none of its fields skips it. */
export const ProjectHeader = memo(function ProjectHeader({ projectId, name, description, phases, onEdit, onMilestones, onImport, onExport }: ProjectHeaderProps) {
  const canUndo = appStore((state) => state.history.length > 0)
  const canRedo = appStore((state) => state.future.length > 0)
  const items = useMemo(() => newTaskItems({ phases }, (phaseId) => appStore.getState().addTask(phaseId)), [phases])
  const undoButton = useRef<HTMLButtonElement>(null)
  const redoButton = useRef<HTMLButtonElement>(null)
  // The title takes a focus lost when the project opened (its control left with the dashboard or the project before).
  const title = useRef<HTMLHeadingElement>(null)
  useScreenHeading(title, projectId)
  // The button that took the last step back or forward is disabled by it: the other one, enabled now, takes the focus.
  const handOver = useRef<RefObject<HTMLButtonElement | null> | null>(null)
  useLayoutEffect(() => {
    const target = handOver.current
    handOver.current = null
    target?.current?.focus()
  }, [canUndo, canRedo])
  const historyStep = (step: 'undo' | 'redo', other: RefObject<HTMLButtonElement | null>) => (event: MouseEvent<HTMLButtonElement>) => {
    const pressed = event.currentTarget
    appStore.getState()[step]()
    const { history, future } = appStore.getState()
    const spent = step === 'undo' ? history.length === 0 : future.length === 0
    if (spent && document.activeElement === pressed) handOver.current = other
  }
  return (
    <div className="project-header">
      <div>
        <div className="project-heading">
          <h1 ref={title} tabIndex={-1}>
            <button type="button" className="project-rename-title" aria-label={`Omdøb projekt ${name}`} onClick={onEdit}>
              {name}
            </button>
          </h1>
          <DropdownMenu>
            <DropdownMenuTrigger asChild>
              <Button variant="ghost" size="icon" className="project-gear" aria-label="Projektindstillinger">
                <SettingsIcon />
              </Button>
            </DropdownMenuTrigger>
            <DropdownMenuContent>
              <DropdownMenuItem onSelect={onEdit}>Redigér navn og periode</DropdownMenuItem>
              <DropdownMenuItem onSelect={onMilestones}>Milepæle</DropdownMenuItem>
              <DropdownMenuItem onSelect={onImport}>Importér projekt</DropdownMenuItem>
              <DropdownMenuItem onSelect={() => void backupWithToast()}>Opret sikkerhedskopi</DropdownMenuItem>
            </DropdownMenuContent>
          </DropdownMenu>
        </div>
        <p>{description || emptyDescription}</p>
      </div>
      <div className="project-header-actions">
        <WithTooltip label="Fortryd · Ctrl+Z">
          <Button ref={undoButton} variant="ghost" size="icon" aria-label="Fortryd" disabled={!canUndo} onClick={historyStep('undo', redoButton)}>
            <Undo2 />
          </Button>
        </WithTooltip>
        <WithTooltip label="Gentag · Ctrl+Shift+Z">
          <Button ref={redoButton} variant="ghost" size="icon" aria-label="Gentag" disabled={!canRedo} onClick={historyStep('redo', undoButton)}>
            <Redo2 />
          </Button>
        </WithTooltip>
        <Button variant="outline" onClick={onExport}>
          <Download />
          Eksportér
        </Button>
        <CreateMenu label="Ny opgave" items={items} />
      </div>
    </div>
  )
})
