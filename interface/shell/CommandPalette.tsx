import { useState, type ReactNode, type RefObject } from 'react'
import { ArrowUpRight, Download, Flag, Focus, LayoutDashboard, Moon, Network, Plus, Settings, ShieldCheck, Upload } from 'lucide-react'
import type { BoardActions } from '../board/types'
import { CommandDialog, CommandEmpty, CommandGroup, CommandInput, CommandItem, CommandList, CommandSeparator } from '../kit/command'
import { commandScore } from '../kit/command-score'
import { emptyFilter } from '../model/rules'
import { appStore } from '../state/store'
import { paletteEntries, type PaletteAction, type RecordEntry } from './palette-entries'
import { backupWithToast, flipTheme } from './shell-actions'
import type { UpdateShell } from './shell-state'
import './palette.css'

/** The palette zooms to a chosen task this long after opening its project, once the board is there. */
export const zoomDelay = 300

export interface CommandPaletteProps {
  open: boolean
  onOpenChange: (open: boolean) => void
  update: UpdateShell
  boardActions: RefObject<BoardActions | null>
}

const actionIcons: Record<PaletteAction, ReactNode> = {
  newProject: <Plus />,
  newTask: <Plus />,
  newPhase: <Plus />,
  newMilestone: <Flag />,
  export: <Download />,
  fit: <Focus />,
  import: <Upload />,
  backup: <ShieldCheck />,
  theme: <Moon />,
  settings: <Settings />,
}

/** The shell's one search: actions, projects, and every task, phase and milestone of the workspace. */
export function CommandPalette({ open, onOpenChange, update, boardActions }: CommandPaletteProps) {
  return (
    <CommandDialog
      open={open}
      onOpenChange={onOpenChange}
      filter={commandScore}
      title="Søg i Vestrand"
      description="Find projekter, opgaver eller handlinger. Brug piletaster og Enter."
    >
      <PaletteContent close={() => onOpenChange(false)} update={update} boardActions={boardActions} />
    </CommandDialog>
  )
}

function PaletteContent({ close, update, boardActions }: { close: () => void; update: UpdateShell; boardActions: RefObject<BoardActions | null> }) {
  // Built once per opening: the content exists only while the palette is open.
  const [entries] = useState(() => {
    const state = appStore.getState()
    return state.workspace ? paletteEntries(state.workspace, state.currentProject()) : { actions: [], projects: [], records: [] }
  })
  const store = () => appStore.getState()

  // Every entry closes the palette first, so a dialog it opens shows on its own.
  const choose = (run: () => void) => () => {
    close()
    run()
  }

  const runAction = (action: PaletteAction) => {
    switch (action) {
      case 'newProject':
        return update({ projectDialog: { template: 'empty' } })
      case 'newTask':
        return store().addTask()
      case 'newPhase':
        return update({ phaseDialog: {} })
      case 'newMilestone':
        return update({ milestonesOpen: true })
      case 'export':
        return update({ exportOpen: true })
      case 'fit':
        return boardActions.current?.fit()
      case 'import':
        return update({ importOpen: true })
      case 'backup':
        return void backupWithToast()
      case 'theme':
        return flipTheme()
      case 'settings':
        return update({ settingsOpen: true })
    }
  }

  const openRecord = (entry: RecordEntry) => {
    store().openProject(entry.projectId)
    if (entry.kind === 'task') {
      store().select([entry.taskId])
      store().openTask(entry.taskId)
      setTimeout(() => boardActions.current?.zoomSelected(), zoomDelay)
    } else if (entry.kind === 'phase') {
      appStore.setState({ filter: { ...emptyFilter, phase: entry.phaseId } })
    } else {
      update({ milestonesOpen: true })
    }
  }

  return (
    <>
      <CommandInput placeholder="Søg i alt, eller vælg en kommando…" />
      <CommandList>
        <CommandEmpty>Ingen resultater.</CommandEmpty>
        <CommandGroup heading="Handlinger">
          {entries.actions.map((entry) => (
            <CommandItem key={entry.action} value={entry.value} onSelect={choose(() => runAction(entry.action))}>
              {actionIcons[entry.action]}
              {entry.key ? (
                <>
                  {entry.label} <kbd>{entry.key}</kbd>
                </>
              ) : (
                entry.label
              )}
            </CommandItem>
          ))}
        </CommandGroup>
        <CommandSeparator />
        <CommandGroup heading="Projekter">
          {entries.projects.map((entry) => (
            <CommandItem key={entry.value} value={entry.value} onSelect={choose(() => store().openProject(entry.projectId))}>
              <LayoutDashboard />
              {entry.name}
            </CommandItem>
          ))}
        </CommandGroup>
        <CommandGroup heading="Opgaver, faser og milepæle">
          {entries.records.map((entry) => (
            <CommandItem key={entry.value} value={entry.value} onSelect={choose(() => openRecord(entry))}>
              <RecordLabel entry={entry} />
            </CommandItem>
          ))}
        </CommandGroup>
      </CommandList>
    </>
  )
}

function RecordLabel({ entry }: { entry: RecordEntry }) {
  if (entry.kind === 'task') {
    return (
      <>
        <span className={`color-dot ${entry.colorKey}`} style={{ backgroundColor: entry.dot }} />
        <span>
          {entry.title}
          <small>{entry.projectName}</small>
        </span>
        <ArrowUpRight />
      </>
    )
  }
  return (
    <>
      {entry.kind === 'phase' ? <Network /> : <Flag />}
      <span>
        {entry.name}
        <small>{entry.projectName}</small>
      </span>
    </>
  )
}
