import { useCallback } from 'react'
import { appStore } from '../state/store'
import type { ShellState, UpdateShell } from './shell-state'
import { DeleteConfirm } from './DeleteConfirm'
import { ExportDialog } from '../exchange/ExportDialog'
import { MilestonesDialog } from '../views/MilestonesDialog'
import { PhaseDialog } from '../views/PhaseDialog'
import { ProjectDialog } from '../views/ProjectDialog'
import { BackupsDialog } from './BackupsDialog'
import { SettingsDialog } from './SettingsDialog'
import { ImportDialog } from '../exchange/ImportDialog'
import { CommandPalette } from './CommandPalette'
import { ShortcutsDialog } from './ShortcutsDialog'
import type { BoardLink } from './board-link'

export interface ShellDialogsProps {
  ui: ShellState
  update: UpdateShell
  boardLink: BoardLink
  onImported: (projectId: string) => void
}

/** Every dialog but the palette exists only while its state asks for it, so each opening starts fresh. */
export function ShellDialogs({ ui, update, boardLink, onImported }: ShellDialogsProps) {
  // The current project, not the one the views draw: an export writes the task panel's fields too. Read only while
  // a dialog that shows it is open, so typing in the task panel does not redraw the dialogs.
  const wantsProject = ui.phaseDialog !== null || ui.milestonesOpen || ui.exportOpen || ui.importOpen
  const project = appStore((state) => (wantsProject ? state.currentProject() : undefined))
  const onPalette = useCallback((open: boolean) => update({ paletteOpen: open }), [update])
  const request = ui.projectDialog
  const phaseRequest = ui.phaseDialog
  return (
    <>
      {request && (
        <ProjectDialog
          key={'project' in request ? request.project.id : request.template}
          open
          onClose={() => update({ projectDialog: null })}
          project={'project' in request ? request.project : undefined}
          template={'template' in request ? request.template : undefined}
        />
      )}
      {phaseRequest && project && (
        <PhaseDialog
          key={phaseRequest.id ?? 'new'}
          open
          onClose={() => update({ phaseDialog: null })}
          project={project}
          phase={project.phases.find((phase) => phase.id === phaseRequest.id)}
        />
      )}
      {ui.milestonesOpen && project && (
        <MilestonesDialog open onClose={() => update({ milestonesOpen: false })} project={project} />
      )}
      {ui.settingsOpen && <SettingsDialog open onClose={() => update({ settingsOpen: false })} />}
      {ui.backupsOpen && <BackupsDialog open onClose={() => update({ backupsOpen: false })} />}
      {ui.exportOpen && project && (
        <ExportDialog
          open
          onClose={() => update({ exportOpen: false })}
          project={project}
          viewport={boardLink.current?.viewport()}
        />
      )}
      {ui.importOpen && (
        <ImportDialog current={project} onClose={() => update({ importOpen: false })} onImported={onImported} />
      )}
      {ui.projectToDelete && <DeleteConfirm project={ui.projectToDelete} onClose={() => update({ projectToDelete: null })} />}
      <CommandPalette open={ui.paletteOpen} onOpenChange={onPalette} update={update} boardLink={boardLink} />
      {ui.shortcutsOpen && <ShortcutsDialog onClose={() => update({ shortcutsOpen: false })} />}
    </>
  )
}
