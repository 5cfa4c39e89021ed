import type { BoardActions } from '../board/types'
import { copySelection, type MoveDirection } from '../model/edits/tasks'
import { escapeClaimed } from '../kit/escape'
import type { Task } from '../model/schema'
import type { AppStore } from '../state/store'

export const copiedMessage = (count: number) => `${count} opgaver kopieret`

export type ShortcutAction =
  | { kind: 'save' }
  | { kind: 'palette' }
  | { kind: 'leave' }
  | { kind: 'undo' }
  | { kind: 'redo' }
  | { kind: 'duplicate' }
  | { kind: 'selectAll' }
  | { kind: 'copy' }
  | { kind: 'paste' }
  | { kind: 'delete' }
  | { kind: 'newTask' }
  | { kind: 'fit' }
  | { kind: 'shortcuts' }
  | { kind: 'move'; direction: MoveDirection }

export interface ShortcutChoice {
  action: ShortcutAction
  /** Whether the page's own handling of the key is prevented. */
  prevent: boolean
}

export interface ShortcutKey {
  key: string
  ctrlKey: boolean
  metaKey: boolean
  shiftKey: boolean
}

export interface ShortcutContext {
  /** The key was pressed in an input, a text area or an editable element. */
  inTextField: boolean
  /** The key was pressed inside the task panel, whose controls keep the keys that type. */
  inTaskPanel: boolean
  /** A task panel is open or opening (the store names an open task), wherever the focus is yet. */
  panelOpen?: boolean
  /** The key was pressed in an open list, menu or popover (a select's options, a calendar), which keeps its keys too. */
  inLayer: boolean
  /** The key was pressed on a select's button, which picks an option by typed letters. */
  inTypeAhead?: boolean
  /** The store's `projectId` names a project of the workspace. */
  projectOpen: boolean
  selectionEmpty: boolean
}

const arrows: Record<string, MoveDirection> = { ArrowUp: 'up', ArrowDown: 'down', ArrowLeft: 'left', ArrowRight: 'right' }

const take = (action: ShortcutAction, prevent = true): ShortcutChoice => ({ action, prevent })

/** Whether a key without Ctrl or Cmd types a letter, a digit or a space. */
export function typesText(key: ShortcutKey): boolean {
  return !key.ctrlKey && !key.metaKey && /^[\p{L}\p{N} ]$/u.test(key.key)
}

/** The first global shortcut whose key and condition hold, or null when the key is left to the page. */
export function chooseShortcut(key: ShortcutKey, context: ShortcutContext): ShortcutChoice | null {
  const command = key.ctrlKey || key.metaKey
  // Letters by their lower-case character, so Shift picks the same rule.
  const letter = key.key.length === 1 ? key.key.toLowerCase() : key.key
  const { projectOpen } = context

  if (command && letter === 's') return take({ kind: 'save' })
  if (command && letter === 'k') return take({ kind: 'palette' })
  if (key.key === 'Escape') return take({ kind: 'leave' }, false)
  // A text field keeps every other key, its own undo included.
  if (context.inTextField) return null
  // A letter typed on a select's button looks for its option; it is no board key.
  if (context.inTypeAhead && !command && key.key.length === 1) return null
  // While a panel is open or still taking the focus, a typed title must never become a board command.
  if ((context.inTaskPanel || context.panelOpen) && typesText(key)) return null
  if (command && letter === 'z') return take({ kind: key.shiftKey ? 'redo' : 'undo' })
  if (command && letter === 'y') return take({ kind: 'redo' })
  // The panel is no layer over the board: from its buttons Delete and the arrows act on the selection, its task.
  if (context.inLayer && !context.inTaskPanel) return key.key === '?' ? take({ kind: 'shortcuts' }, false) : null
  if (command && letter === 'd' && projectOpen) return take({ kind: 'duplicate' })
  if (command && letter === 'a' && projectOpen) return take({ kind: 'selectAll' })
  if (command && letter === 'c' && projectOpen) return take({ kind: 'copy' })
  if (command && letter === 'v' && projectOpen) return take({ kind: 'paste' })
  // A selection left over from a closed project is no reason to take these keys from the dashboard.
  if ((key.key === 'Delete' || key.key === 'Backspace') && projectOpen) return take({ kind: 'delete' })
  if (letter === 'n' && !command && projectOpen) return take({ kind: 'newTask' })
  if (letter === 'f' && projectOpen) return take({ kind: 'fit' })
  if (key.key === '?') return take({ kind: 'shortcuts' }, false)
  const direction = arrows[key.key]
  if (direction && !context.selectionEmpty && projectOpen) return take({ kind: 'move', direction })
  return null
}

/** Whether a key event comes from inside the task panel. */
export function inTaskPanel(target: EventTarget | null): boolean {
  return typeof Element !== 'undefined' && target instanceof Element && target.closest('.task-sheet') !== null
}

/** Whether a key event comes from an open layer over the page: a select's list, a menu, a popover such as a date
 *  picker's calendar, or a dialog, whose keys must not delete, move or make tasks that it hides. */
export function inOpenLayer(target: EventTarget | null): boolean {
  return (
    typeof Element !== 'undefined' &&
    target instanceof Element &&
    target.closest('[role="listbox"], [role="menu"], [data-radix-popper-content-wrapper], [role="dialog"], [role="alertdialog"]') !== null
  )
}

/** Whether a key event comes from a select's button, whose own type-ahead takes letters. */
export function inTypeAhead(target: EventTarget | null): boolean {
  return typeof Element !== 'undefined' && target instanceof Element && target.closest('[role="combobox"]') !== null
}

/** Whether a key event comes from a field that types text: an input, a text area or an editable element. */
export function inTextField(target: EventTarget | null): boolean {
  return (
    typeof Element !== 'undefined' &&
    target instanceof Element &&
    target.closest('input, textarea, [contenteditable="true"]') !== null
  )
}

export interface ShortcutHost {
  store: { getState(): AppStore }
  saveNow(): unknown
  togglePalette(): void
  /** Leaves focus and presentation mode. */
  leaveFocus(): void
  openShortcuts(): void
  /** The actions the board handed over last, kept after it is left. */
  boardActions(): BoardActions | null
  /** The in-app task clipboard; never the system's. */
  clipboard: { current: Task[] }
}

export interface ShortcutEvent extends ShortcutKey {
  target: EventTarget | null
  defaultPrevented: boolean
  preventDefault(): void
}

/** The window's key-down listener: reads the store at each press, so it is installed once. */
export function createShortcutHandler(host: ShortcutHost): (event: ShortcutEvent) => void {
  return function handleShortcut(event) {
    const state = host.store.getState()
    const project = state.currentProject()
    const choice = chooseShortcut(event, {
      inTextField: inTextField(event.target),
      inTaskPanel: inTaskPanel(event.target),
      panelOpen: state.taskId !== null,
      inLayer: inOpenLayer(event.target),
      inTypeAhead: inTypeAhead(event.target),
      projectOpen: project !== undefined,
      selectionEmpty: state.selected.length === 0,
    })
    if (!choice) return
    const { action } = choice
    // An Escape that closed a menu or popover closes nothing beneath it.
    if (action.kind === 'leave' && escapeClaimed(event)) return
    // A key that an open menu or list has already used (its arrows, its Delete) stays theirs.
    const early = action.kind === 'save' || action.kind === 'palette' || action.kind === 'leave'
    if (event.defaultPrevented && !early) return
    if (choice.prevent) event.preventDefault()
    switch (action.kind) {
      case 'save':
        void host.saveNow()
        return
      case 'palette':
        host.togglePalette()
        return
      case 'leave':
        host.leaveFocus()
        state.openTask(null)
        state.select([])
        return
      case 'undo':
        state.undo()
        return
      case 'redo':
        state.redo()
        return
      case 'shortcuts':
        host.openShortcuts()
        return
    }
    if (!project) return
    switch (action.kind) {
      case 'duplicate':
        state.duplicateTasks()
        return
      case 'selectAll':
        state.select(project.tasks.map((task) => task.id))
        return
      case 'copy':
        host.clipboard.current = copySelection(project, state.selected)
        state.notify(copiedMessage(host.clipboard.current.length))
        return
      case 'paste':
        state.pasteTasks(host.clipboard.current)
        return
      case 'delete':
        state.deleteTasks()
        return
      case 'newTask': {
        const board = host.boardActions()
        if (state.view === 'board' && board) board.addAtCenter()
        else state.addTask()
        return
      }
      case 'fit':
        host.boardActions()?.fit()
        return
      case 'move':
        state.moveTasks(action.direction)
        return
    }
  }
}
