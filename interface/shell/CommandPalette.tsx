import { memo, useEffect, useState, type ReactNode } from 'react'
import { ArrowUpRight, Download, Flag, Focus, LayoutDashboard, Moon, Network, Plus, Settings, ShieldCheck, Upload } from 'lucide-react'
import { CommandDialogFrame } from '../kit/command'
import type { CommandSection } from '../kit/command-rank'
import { preparedScorer } from '../kit/command-score'
import { CommandWindow } from '../kit/command-window'
import { emptyFilter } from '../model/rules'
import { appStore } from '../state/store'
import { paletteEntries, type ActionEntry, type PaletteAction, type ProjectEntry, type RecordEntry } from './palette-entries'
import { backupWithToast, flipTheme } from './shell-actions'
import type { UpdateShell } from './shell-state'
import type { BoardLink } from './board-link'
import './palette.css'

/** The palette zooms to a chosen task this long after opening its project at the earliest, once its board has drawn. */
export const zoomDelay = 300

export interface CommandPaletteProps {
  open: boolean
  onOpenChange: (open: boolean) => void
  update: UpdateShell
  boardLink: BoardLink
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

type PaletteEntry = ActionEntry | ProjectEntry | RecordEntry

/** The shell's one search: actions, projects, and every task, phase and milestone of the workspace. */
export const CommandPalette = memo(function CommandPalette({ open, onOpenChange, update, boardLink }: CommandPaletteProps) {
  return (
    <CommandDialogFrame
      open={open}
      onOpenChange={onOpenChange}
      title="Søg i Vestrand"
      description="Find projekter, opgaver eller handlinger. Brug piletaster og Enter."
    >
      <PaletteContent close={() => onOpenChange(false)} update={update} boardLink={boardLink} />
    </CommandDialogFrame>
  )
})

function PaletteContent({ close, update, boardLink }: { close: () => void; update: UpdateShell; boardLink: BoardLink }) {
  // Built once per opening: the content exists only while the palette is open.
  const [sections] = useState((): CommandSection<PaletteEntry>[] => {
    const state = appStore.getState()
    const entries = state.workspace ? paletteEntries(state.workspace, state.currentProject()) : { actions: [], projects: [], records: [] }
    return [
      { kind: 'group', heading: 'Handlinger', items: entries.actions },
      { kind: 'separator' },
      { kind: 'group', heading: 'Projekter', items: entries.projects },
      { kind: 'group', heading: 'Opgaver, faser og milepæle', items: entries.records },
    ]
  })
  // Each text is made ready for scoring once per opening: in slices after the palette shows, or at a key before that.
  const [score] = useState(preparedScorer)
  useEffect(() => {
    const values = sections.flatMap((section) => (section.kind === 'group' ? section.items.map((entry) => entry.value.trim()) : []))
    let done = 0
    let timer = 0
    const slice = () => {
      const end = Math.min(done + 500, values.length)
      for (; done < end; done++) score.prepare(values[done], [])
      if (done < values.length) timer = window.setTimeout(slice, 0)
    }
    timer = window.setTimeout(slice, 0)
    return () => window.clearTimeout(timer)
  }, [sections, score])
  const store = () => appStore.getState()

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
        return boardLink.current?.fit()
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
      // The board may still be loading or leaving another project: the zoom waits for this project's board.
      boardLink.whenShown(entry.projectId, zoomDelay, (board) => board.zoomSelected())
    } else if (entry.kind === 'phase') {
      store().setFilter({ ...emptyFilter, phase: entry.phaseId })
    } else {
      update({ milestonesOpen: true })
    }
  }

  // Every entry closes the palette first, so a dialog it opens shows on its own.
  const select = (entry: PaletteEntry) => {
    close()
    if (entry.kind === 'action') runAction(entry.action)
    else if (entry.kind === 'project') store().openProject(entry.projectId)
    else openRecord(entry)
  }

  return (
    <CommandWindow
      sections={sections}
      filter={score}
      placeholder="Søg i alt, eller vælg en kommando…"
      listLabel="Resultater"
      empty="Ingen resultater."
      renderItem={renderEntry}
      onSelect={select}
      sizeClass={(entry) => (entry.kind === 'action' || entry.kind === 'project' ? 'line' : 'lines')}
    />
  )
}

function renderEntry(entry: PaletteEntry): ReactNode {
  if (entry.kind === 'action') {
    return (
      <>
        {actionIcons[entry.action]}
        {entry.key ? (
          <>
            {entry.label} <kbd>{entry.key}</kbd>
          </>
        ) : (
          entry.label
        )}
      </>
    )
  }
  if (entry.kind === 'project') {
    return (
      <>
        <LayoutDashboard />
        {entry.name}
      </>
    )
  }
  return <RecordLabel entry={entry} />
}

function RecordLabel({ entry }: { entry: RecordEntry }) {
  if (entry.kind === 'task') {
    return (
      <>
        <span className={`color-dot ${entry.colorKey}`} style={{ backgroundColor: entry.dot }} />
        <span>
          {entry.name}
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
