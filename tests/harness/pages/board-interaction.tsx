import { useEffect, useState } from 'react'
import { ProcessBoard } from '../../../interface/board/ProcessBoard'
import type { BoardActions } from '../../../interface/board/types'
import { Checkbox } from '../../../interface/kit/checkbox'
import { TooltipProvider } from '../../../interface/kit/tooltip'
import type { Workspace } from '../../../interface/model/schema'
import { appStore } from '../../../interface/state/store'
import { basicProject, fixtureTask, fixtureWorkspace, openFirstProject, publishPalette, storeSeed } from './board-fixtures'

/*
 * The process board for drag, selection, keyboard and connection tests, on the basic board seed.
 * Query: zoom = the defaultZoom setting, stack = 1 (stacking on, a closed stack of t3 and s1 in
 * "Udvikling"), locked = a phase id to lock, snap = 0, motion = off, select = comma-separated ids.
 * Stands in for the shell: its bubble-phase keys (Ctrl+Z, Ctrl+Shift+Z, Delete and Backspace), the
 * toast (role status), a task panel (`data-keeps-space`) and a dialog with a checkbox each.
 * `window.interactionHarness` exposes the store, the latest board actions and every Delete the
 * stand-in shell saw.
 */
const query = new URLSearchParams(location.search)

export interface InteractionHarness {
  store: typeof appStore
  actions: BoardActions | null
  shellDeletes: number
}

declare global {
  interface Window {
    interactionHarness: InteractionHarness
  }
}

const harness: InteractionHarness = { store: appStore, actions: null, shellDeletes: 0 }
window.interactionHarness = harness

function seed(): Workspace {
  const project = basicProject()
  if (query.get('stack') === '1') {
    project.board.stackCards = true
    const front = project.tasks.find((task) => task.id === 't3')!
    project.tasks.push(fixtureTask(project, 's1', 'ph-b', front.start, { title: 'Stakkort', deadline: front.start, y: 200, color: 'pink', colorMode: 'custom' }))
  }
  if (query.get('snap') === '0') project.board.snap = false
  const locked = query.get('locked')
  for (const phase of project.phases) if (phase.id === locked) phase.locked = true
  return fixtureWorkspace(project)
}

// The shell's window keys, in the bubble phase after the board's capture-phase listener.
function onShellKey(event: KeyboardEvent): void {
  const target = event.target
  if (target instanceof HTMLElement && target.closest('input, textarea, [contenteditable=true]')) return
  const store = appStore.getState()
  const mod = event.ctrlKey || event.metaKey
  if (mod && event.key.toLowerCase() === 'z') {
    event.preventDefault()
    if (event.shiftKey) store.redo()
    else store.undo()
  } else if (!mod && (event.key === 'Delete' || event.key === 'Backspace')) {
    harness.shellDeletes += 1
    store.deleteTasks()
  }
}

storeSeed(seed, query)
publishPalette()
const loaded = openFirstProject(query)

function Toast() {
  const toast = appStore((state) => state.toast)
  return (
    <div role="status" id="toast" style={{ position: 'fixed', left: 8, bottom: 8, zIndex: 100 }}>
      {toast}
    </div>
  )
}

function StandIns() {
  const [panel, setPanel] = useState(false)
  const [dialog, setDialog] = useState(false)
  const [panelCheck, setPanelCheck] = useState(false)
  const [dialogCheck, setDialogCheck] = useState(false)
  return (
    <div style={{ position: 'fixed', right: 8, bottom: 60, zIndex: 100, display: 'flex', gap: 8 }}>
      <button type="button" id="open-panel" onClick={() => setPanel((open) => !open)}>
        Panel
      </button>
      <button type="button" id="open-dialog" onClick={() => setDialog(true)}>
        Dialog
      </button>
      {panel && (
        <aside className="task-sheet" data-keeps-space id="panel">
          <Checkbox id="panel-check" aria-label="Panelvalg" checked={panelCheck} onCheckedChange={(value) => setPanelCheck(value === true)} />
          <input id="panel-field" aria-label="Panelfelt" />
        </aside>
      )}
      {dialog && (
        <div role="dialog" id="dialog" aria-label="Prøvedialog">
          <Checkbox id="dialog-check" aria-label="Dialogvalg" checked={dialogCheck} onCheckedChange={(value) => setDialogCheck(value === true)} />
          <button type="button" id="close-dialog" onClick={() => setDialog(false)}>
            Luk
          </button>
        </div>
      )}
    </div>
  )
}

export default function BoardInteractionPage() {
  const [ready, setReady] = useState(false)
  const project = appStore((state) => state.currentProject())
  useEffect(() => {
    void loaded.then(() => setReady(true))
    window.addEventListener('keydown', onShellKey)
    return () => window.removeEventListener('keydown', onShellKey)
  }, [])
  if (!ready || !project) return <output id="board-loading">…</output>
  return (
    <TooltipProvider delayDuration={350}>
      <div style={{ position: 'fixed', inset: 0 }}>
        <ProcessBoard
          key={project.id}
          project={project}
          focus={false}
          chain={false}
          onPhase={() => undefined}
          onMilestone={() => undefined}
          onActions={(actions) => (harness.actions = actions)}
        />
      </div>
      <Toast />
      <StandIns />
    </TooltipProvider>
  )
}
