// @vitest-environment jsdom
import { afterAll, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest'
import type { BoardActions } from '../board/types'
import { createDefaultSettings, createPhase, createProject, createTask } from '../model/factories'
import type { Project, Task, Workspace } from '../model/schema'
import { createAppStore, phaseLockedMessage, refusedPrefix, type AppStore, type ViewId } from '../state/store'
import { fakePersistence } from '../state/testing/fake-persistence'
import { installed } from '../state/testing/persistence-stand-in'
import { claimEscape } from '../kit/escape'
import { createShortcutHandler, type ShortcutEvent } from './shortcuts'
import { seedStore } from '../state/testing/seed'

vi.mock('../state/persistence', () => import('../state/testing/persistence-stand-in'))

interface Mods {
  ctrl?: boolean
  meta?: boolean
  shift?: boolean
}

function keyEvent(key: string, mods: Mods = {}, target: EventTarget | null = document.body, alreadyPrevented = false) {
  let prevented = alreadyPrevented
  const event: ShortcutEvent = {
    key,
    ctrlKey: mods.ctrl ?? false,
    metaKey: mods.meta ?? false,
    shiftKey: mods.shift ?? false,
    target,
    get defaultPrevented() {
      return prevented
    },
    preventDefault: () => {
      prevented = true
    },
  }
  return event
}

describe('handleShortcut: which rule a key takes', () => {
  // A store stand-in that records the actions called; the effects themselves are tested on the real store below.
  function recording(projectOpen: boolean, selected: string[], view: ViewId, taskId: string | null = null) {
    const calls: string[] = []
    const record = (name: string) => () => {
      calls.push(name)
      return true
    }
    const project = { tasks: [{ id: 't1' }, { id: 't2' }], phases: [{ id: 'A', locked: false }] } as unknown as Project
    const state = {
      selected,
      view,
      taskId,
      currentProject: () => (projectOpen ? project : undefined),
      openTask: record('openTask'),
      select: (ids: string[]) => calls.push(`select ${ids.join(',')}`),
      undo: record('undo'),
      redo: record('redo'),
      duplicateTasks: record('duplicateTasks'),
      notify: (text: string) => calls.push(`notify ${text}`),
      pasteTasks: record('pasteTasks'),
      moveTasks: record('moveTasks'),
      deleteTasks: record('deleteTasks'),
      addTask: record('addTask'),
    } as unknown as AppStore
    const board = { fit: record('fit'), addAtCenter: record('addAtCenter') } as unknown as BoardActions
    const handle = createShortcutHandler({
      store: { getState: () => state },
      saveNow: record('saveNow'),
      togglePalette: record('togglePalette'),
      leaveFocus: record('leaveFocus'),
      openShortcuts: record('openShortcuts'),
      boardActions: () => board,
      clipboard: { current: [] },
    })
    return { calls, handle }
  }

  type Row = [name: string, key: string, mods: Mods, where: 'field' | 'page' | 'menu' | 'select', project: boolean, selected: string[], view: ViewId, calls: string[], prevented: boolean]
  const sel = ['t1']
  const rows: Row[] = [
    ['Ctrl+S in a field saves', 's', { ctrl: true }, 'field', true, [], 'board', ['saveNow'], true],
    ['Cmd+S without a project saves', 's', { meta: true }, 'page', false, [], 'board', ['saveNow'], true],
    ['Ctrl+Shift+S saves', 'S', { ctrl: true, shift: true }, 'page', true, [], 'board', ['saveNow'], true],
    ['Ctrl+K in a field toggles the palette', 'k', { ctrl: true }, 'field', false, [], 'board', ['togglePalette'], true],
    ['Escape in a field leaves modes, closes the panel, clears the selection', 'Escape', {}, 'field', true, sel, 'board', ['leaveFocus', 'openTask', 'select '], false],
    ['Ctrl+Z undoes', 'z', { ctrl: true }, 'page', true, [], 'board', ['undo'], true],
    ['Cmd+Z undoes without a project', 'z', { meta: true }, 'page', false, [], 'board', ['undo'], true],
    ['Ctrl+Shift+Z redoes', 'Z', { ctrl: true, shift: true }, 'page', true, [], 'board', ['redo'], true],
    ['Cmd+Y redoes', 'y', { meta: true }, 'page', false, [], 'board', ['redo'], true],
    ['Ctrl+Z in a field is the field\'s own undo', 'z', { ctrl: true }, 'field', true, [], 'board', [], false],
    ['Ctrl+D duplicates', 'd', { ctrl: true }, 'page', true, sel, 'board', ['duplicateTasks'], true],
    ['Ctrl+D without a project is left alone', 'd', { ctrl: true }, 'page', false, sel, 'board', [], false],
    ['Ctrl+A selects every task', 'a', { ctrl: true }, 'page', true, [], 'list', ['select t1,t2'], true],
    ['Ctrl+A without a project keeps the page\'s own', 'a', { ctrl: true }, 'page', false, [], 'board', [], false],
    ['Ctrl+A in a field selects its text', 'a', { ctrl: true }, 'field', true, [], 'board', [], false],
    ['Ctrl+C copies', 'c', { ctrl: true }, 'page', true, sel, 'board', ['notify 1 opgaver kopieret'], true],
    ['Ctrl+C without a project keeps the page\'s own', 'c', { ctrl: true }, 'page', false, sel, 'board', [], false],
    ['Ctrl+V pastes an empty clipboard: the selection is cleared', 'v', { ctrl: true }, 'page', true, sel, 'board', ['pasteTasks'], true],
    ['Ctrl+V without a project keeps the page\'s own', 'v', { ctrl: true }, 'page', false, [], 'board', [], false],
    ['Delete deletes', 'Delete', {}, 'page', true, sel, 'board', ['deleteTasks'], true],
    ['Shift+Backspace deletes', 'Backspace', { shift: true }, 'page', true, sel, 'board', ['deleteTasks'], true],
    ['Backspace in a field is typing', 'Backspace', {}, 'field', true, sel, 'board', [], false],
    ['Delete on the dashboard with a leftover selection is left alone', 'Delete', {}, 'page', false, sel, 'board', [], false],
    ['an arrow on the dashboard with a leftover selection is left alone', 'ArrowDown', {}, 'page', false, sel, 'board', [], false],
    ['an arrow moves the selection', 'ArrowDown', { ctrl: true }, 'page', true, sel, 'board', ['moveTasks'], true],
    ['an arrow without a selection is left alone', 'ArrowLeft', {}, 'page', true, [], 'board', [], false],
    ['N on the board adds at the centre', 'n', {}, 'page', true, [], 'board', ['addAtCenter'], true],
    ['Shift+N in the list adds to the first phase', 'N', { shift: true }, 'page', true, [], 'list', ['addTask'], true],
    ['Ctrl+N is not a new task', 'n', { ctrl: true }, 'page', true, [], 'board', [], false],
    ['N without a project is left alone', 'n', {}, 'page', false, [], 'board', [], false],
    ['F fits the board', 'f', {}, 'page', true, [], 'board', ['fit'], true],
    ['Ctrl+F fits and keeps the page\'s find away', 'f', { ctrl: true }, 'page', true, [], 'board', ['fit'], true],
    ['F without a project is left alone', 'f', {}, 'page', false, [], 'board', [], false],
    ['? opens the shortcuts', '?', { shift: true }, 'page', false, [], 'board', ['openShortcuts'], false],
    ['? in a field is typing', '?', { shift: true }, 'field', true, [], 'board', [], false],
    ['N in an open menu is its type-ahead', 'n', {}, 'menu', true, [], 'board', [], false],
    ['F on a select is its type-ahead', 'f', {}, 'select', true, [], 'board', [], false],
    ['Ctrl+Z in an open menu still undoes', 'z', { ctrl: true }, 'menu', true, [], 'board', ['undo'], true],
    ['Ctrl+S on a select still saves', 's', { ctrl: true }, 'select', true, [], 'board', ['saveNow'], true],
  ]

  /** Where a key is pressed: a text area, the page, an entry of an open menu, or a select's button. */
  function targetIn(where: Row[3]): Element {
    if (where === 'field') return document.createElement('textarea')
    if (where === 'page') return document.body
    const widget = document.createElement(where === 'menu' ? 'div' : 'button')
    widget.setAttribute('role', where === 'menu' ? 'menu' : 'combobox')
    const entry = document.createElement('div')
    widget.append(entry)
    return where === 'menu' ? entry : widget
  }

  it.each(rows)('%s', (_name, key, mods, where, project, selected, view, calls, prevented) => {
    const recorder = recording(project, selected, view)
    const event = keyEvent(key, mods, targetIn(where))
    recorder.handle(event)
    expect(recorder.calls).toEqual(calls)
    expect(event.defaultPrevented).toBe(prevented)
  })

  it('counts inputs, text areas and editable elements as text fields, with what lies inside them', () => {
    const editable = document.createElement('div')
    editable.setAttribute('contenteditable', 'true')
    const inner = document.createElement('span')
    editable.append(inner)
    for (const target of [document.createElement('input'), inner]) {
      const recorder = recording(true, ['t1'], 'board')
      recorder.handle(keyEvent('Delete', {}, target))
      expect(recorder.calls).toEqual([])
    }
  })

  it('inside the task panel typed keys stay its own; Delete, the arrows, every Ctrl shortcut, Escape and "?" act', () => {
    const panel = document.createElement('aside')
    panel.className = 'task-sheet'
    panel.setAttribute('role', 'dialog')
    const control = document.createElement('button')
    panel.append(control)
    const cases: [key: string, mods: Mods, calls: string[]][] = [
      ['n', {}, []],
      ['N', { shift: true }, []],
      ['f', {}, []],
      ['7', {}, []],
      [' ', {}, []],
      ['Delete', {}, ['deleteTasks']],
      ['Backspace', { ctrl: true }, ['deleteTasks']],
      ['ArrowDown', {}, ['moveTasks']],
      ['ArrowLeft', { ctrl: true }, ['moveTasks']],
      ['d', { ctrl: true }, ['duplicateTasks']],
      ['a', { ctrl: true }, ['select t1,t2']],
      ['c', { ctrl: true }, ['notify 1 opgaver kopieret']],
      ['v', { ctrl: true }, ['pasteTasks']],
      ['f', { ctrl: true }, ['fit']],
      ['s', { ctrl: true }, ['saveNow']],
      ['k', { ctrl: true }, ['togglePalette']],
      ['Escape', {}, ['leaveFocus', 'openTask', 'select ']],
      ['z', { ctrl: true }, ['undo']],
      ['?', { shift: true }, ['openShortcuts']],
    ]
    for (const [key, mods, calls] of cases) {
      const recorder = recording(true, ['t1'], 'board', 't1')
      recorder.handle(keyEvent(key, mods, control))
      expect(recorder.calls, `${mods.ctrl ? 'Ctrl+' : ''}${key}`).toEqual(calls)
    }
  })

  it('while a panel is open or opening, a key that types reaches no shortcut wherever the focus is; the others act', () => {
    const cases: [key: string, mods: Mods, calls: string[]][] = [
      ['n', {}, []],
      ['f', {}, []],
      ['F', { shift: true }, []],
      ['å', {}, []],
      ['3', {}, []],
      [' ', {}, []],
      ['Delete', {}, ['deleteTasks']],
      ['ArrowUp', {}, ['moveTasks']],
      ['c', { ctrl: true }, ['notify 1 opgaver kopieret']],
      ['?', { shift: true }, ['openShortcuts']],
    ]
    for (const [key, mods, calls] of cases) {
      const recorder = recording(true, ['t1'], 'board', 't1')
      recorder.handle(keyEvent(key, mods, document.body))
      expect(recorder.calls, key).toEqual(calls)
    }
  })

  it('an open list, menu, calendar or dialog keeps its keys (type-ahead, Delete, arrows); saving, undo and Escape still work', () => {
    const layers: [name: string, attribute: string, value: string][] = [
      ['a select’s options', 'role', 'listbox'],
      ['a menu', 'role', 'menu'],
      ['a popover’s calendar', 'data-radix-popper-content-wrapper', ''],
      ['a dialog', 'role', 'dialog'],
      ['a confirmation', 'role', 'alertdialog'],
    ]
    for (const [name, attribute, value] of layers) {
      const layer = document.createElement('div')
      layer.setAttribute(attribute, value)
      const control = document.createElement('div')
      layer.append(control)
      const cases: [key: string, mods: Mods, calls: string[]][] = [
        ['n', {}, []],
        ['f', {}, []],
        ['Delete', {}, []],
        ['Backspace', {}, []],
        ['ArrowDown', {}, []],
        ['d', { ctrl: true }, []],
        ['s', { ctrl: true }, ['saveNow']],
        ['z', { ctrl: true }, ['undo']],
        ['Escape', {}, ['leaveFocus', 'openTask', 'select ']],
      ]
      for (const [key, mods, calls] of cases) {
        const recorder = recording(true, ['t1'], 'board')
        recorder.handle(keyEvent(key, mods, control))
        expect(recorder.calls, `${key} in ${name}`).toEqual(calls)
      }
    }
  })

  it('an Escape that closed a menu or popover closes nothing beneath it', () => {
    const recorder = recording(true, ['t1'], 'board')
    const event = keyEvent('Escape', {}, document.body, true)
    claimEscape(event)
    recorder.handle(event)
    expect(recorder.calls).toEqual([])
  })

  it('leaves a key that an open menu has already used, except saving, the palette and Escape', () => {
    for (const [key, mods, calls] of [
      ['ArrowDown', {}, []],
      ['Delete', {}, []],
      ['s', { ctrl: true }, ['saveNow']],
      ['Escape', {}, ['leaveFocus', 'openTask', 'select ']],
    ] as [string, Mods, string[]][]) {
      const recorder = recording(true, ['t1'], 'board')
      recorder.handle(keyEvent(key, mods, document.body, true))
      expect(recorder.calls).toEqual(calls)
    }
  })
})

// Edits on the real store: a project "plan" with phases A and B and a second project "other".
const START = '2026-03-02'
const END = '2026-03-31'

function project(id: string, phaseIds: string[], start = START, end = END): Project {
  const made = createProject(id, start, end)
  made.id = id
  made.phases = phaseIds.map((phaseId) => Object.assign(createPhase(phaseId), { id: phaseId }))
  return made
}

function addTask(into: Project, id: string, fields: Partial<Task> = {}): Task {
  const made = Object.assign(createTask(into, into.phases[0]?.id, START), { id, y: 100 }, fields)
  into.tasks.push(made)
  return made
}

let persistence: ReturnType<typeof fakePersistence>
let store: ReturnType<typeof createAppStore>
let clipboard: { current: Task[] }
let handle: (event: ShortcutEvent) => void

const state = () => store.getState()
const projectOf = (id: string) => state().workspace!.projects.find((candidate) => candidate.id === id)!
const taskOf = (projectId: string, id: string) => projectOf(projectId).tasks.find((task) => task.id === id)!
const press = (key: string, mods: Mods = {}) => handle(keyEvent(key, mods))

function install(projects: Project[], open = projects[0].id, selected: string[] = []) {
  const workspace: Workspace = { schemaVersion: 1, projects, folders: [], settings: createDefaultSettings() }
  seedStore(store, { workspace, projectId: open, selected })
}

beforeEach(() => {
  persistence = fakePersistence()
  installed.current = persistence
  store = createAppStore()
  clipboard = { current: [] }
  handle = createShortcutHandler({
    store,
    saveNow: () => undefined,
    togglePalette: () => undefined,
    leaveFocus: () => undefined,
    openShortcuts: () => undefined,
    boardActions: () => null,
    clipboard,
  })
})

describe('arrow moves', () => {
  const zone = process.env.TZ
  beforeAll(() => {
    // West of UTC, where a day taken at local midnight would fall back a day.
    process.env.TZ = 'America/Los_Angeles'
  })
  afterAll(() => {
    process.env.TZ = zone
  })

  const cases: { name: string; task: Partial<Task>; key: string; expected: Partial<Task>; period?: [string, string]; history: number }[] = [
    { name: 'up by 16', task: { y: 100 }, key: 'ArrowUp', expected: { y: 84 }, history: 1 },
    { name: 'up stops at 20', task: { y: 30 }, key: 'ArrowUp', expected: { y: 20 }, history: 1 },
    { name: 'up at 20 records nothing', task: { y: 20 }, key: 'ArrowUp', expected: { y: 20 }, history: 0 },
    { name: 'down stops where the card still fits the tallest lane', task: { y: 99_816, height: 156 }, key: 'ArrowDown', expected: { y: 99_820 }, history: 1 },
    { name: 'down at the limit records nothing', task: { y: 99_820, height: 156 }, key: 'ArrowDown', expected: { y: 99_820 }, history: 0 },
    { name: 'right moves both dates a day', task: { start: '2026-03-09', deadline: '2026-03-11' }, key: 'ArrowRight', expected: { start: '2026-03-10', deadline: '2026-03-12' }, history: 1 },
    { name: 'right past the end widens the period', task: { start: '2026-03-30', deadline: END }, key: 'ArrowRight', expected: { start: '2026-03-31', deadline: '2026-04-01' }, period: [START, '2026-04-01'], history: 1 },
    { name: 'left before the start widens the period', task: { start: START, deadline: '2026-03-03' }, key: 'ArrowLeft', expected: { start: '2026-03-01', deadline: '2026-03-02' }, period: ['2026-03-01', END], history: 1 },
    { name: 'a locked task stays', task: { y: 100, locked: true }, key: 'ArrowDown', expected: { y: 100 }, history: 0 },
    { name: 'a task in a locked phase stays', task: { y: 100, phaseId: 'L' }, key: 'ArrowDown', expected: { y: 100 }, history: 0 },
  ]

  it.each(cases)('$name', ({ task, key, expected, period, history }) => {
    const plan = project('plan', ['A', 'L'])
    plan.phases[1].locked = true
    addTask(plan, 't', task)
    install([plan], 'plan', ['t'])
    press(key)
    expect(taskOf('plan', 't')).toMatchObject(expected)
    if (period) expect([projectOf('plan').start, projectOf('plan').end]).toEqual(period)
    expect(state().history).toHaveLength(history)
  })

  it('moves the unlocked cards of a mixed selection and leaves the rest', () => {
    const plan = project('plan', ['A'])
    addTask(plan, 'free', { y: 100 })
    addTask(plan, 'fixed', { y: 100, locked: true })
    addTask(plan, 'unselected', { y: 100 })
    install([plan], 'plan', ['free', 'fixed'])
    press('ArrowUp', { shift: true })
    press('ArrowUp')
    expect(['free', 'fixed', 'unselected'].map((id) => taskOf('plan', id).y)).toEqual([68, 100, 100])
    expect(state().history).toHaveLength(2)
  })
})

describe('copy and paste', () => {
  function twoProjects() {
    const plan = project('plan', ['A', 'B'])
    addTask(plan, 'a1', { y: 40, title: 'Første', start: '2026-03-03', deadline: '2026-03-05', checklist: [{ id: 'c1', title: 'Punkt', done: true }] })
    addTask(plan, 'b1', { phaseId: 'B', y: 60, title: 'Anden', start: '2026-03-20', deadline: '2026-03-30', locked: true })
    addTask(plan, 'a2', { y: 80, title: 'Tredje' })
    // The other project has phase B too, and a period that holds none of the copied dates.
    const other = project('other', ['X', 'B'], '2026-03-10', '2026-03-25')
    return [plan, other]
  }

  it('pastes into another project: same phase where it exists, else the first, 32 px lower, period widened, copies selected', () => {
    install(twoProjects(), 'plan', ['b1', 'a1'])
    press('c', { ctrl: true })
    expect(state().toast).toBe('2 opgaver kopieret')
    seedStore(store, { projectId: 'other', selected: [] })
    press('v', { meta: true })

    const pasted = projectOf('other').tasks
    expect(pasted.map((task) => [task.title, task.phaseId, task.y, task.locked])).toEqual([
      ['Første', 'X', 72, false],
      ['Anden', 'B', 92, false],
    ])
    expect(pasted.every((task) => !['a1', 'b1'].includes(task.id))).toBe(true)
    expect(pasted[0].checklist).toMatchObject([{ title: 'Punkt', done: true }])
    expect(pasted[0].checklist[0].id).not.toBe('c1')
    expect([projectOf('other').start, projectOf('other').end]).toEqual(['2026-03-03', '2026-03-30'])
    expect(state().selected).toEqual(pasted.map((task) => task.id))
    expect(state().history).toHaveLength(1)

    // The clipboard is unchanged: a second paste lands at the same height again.
    press('v', { ctrl: true })
    expect(projectOf('other').tasks.slice(2).map((task) => task.y)).toEqual([72, 92])
  })

  it('keeps the copies as they were when copied', () => {
    install(twoProjects(), 'plan', ['a1'])
    press('c', { ctrl: true })
    state().editTask('a1', { title: 'Omdøbt', y: 300 })
    press('v', { ctrl: true })
    expect(projectOf('plan').tasks.at(-1)).toMatchObject({ title: 'Første', y: 72 })
  })

  it('an empty clipboard clears the selection and changes nothing', () => {
    install(twoProjects(), 'plan', ['a1'])
    press('v', { ctrl: true })
    expect(state().selected).toEqual([])
    expect(state().history).toHaveLength(0)
  })

  it('a project without phases takes nothing and keeps its selection', () => {
    const [plan] = twoProjects()
    install([plan, project('bare', [])], 'plan', ['a1'])
    press('c', { ctrl: true })
    seedStore(store, { projectId: 'bare', selected: ['leftover'] })
    press('v', { ctrl: true })
    expect(projectOf('bare').tasks).toEqual([])
    expect(state().selected).toEqual(['leftover'])
  })

  it('leaves out copies bound for a locked phase, with the toast', () => {
    const [plan, other] = twoProjects()
    other.phases[1].locked = true
    install([plan, other], 'plan', ['a1', 'b1'])
    press('c', { ctrl: true })
    seedStore(store, { projectId: 'other' })
    press('v', { ctrl: true })
    expect(projectOf('other').tasks.map((task) => task.title)).toEqual(['Første'])
    expect(state().toast).toBe(phaseLockedMessage)
  })

  it('a paste the store refuses selects nothing new', () => {
    const [plan] = twoProjects()
    // A copy dated far in the future would stretch this project past 3650 days.
    addTask(plan, 'far', { start: '2040-01-01', deadline: '2040-01-02' })
    plan.end = '2040-01-02'
    plan.start = '2031-01-01'
    plan.tasks = plan.tasks.filter((task) => task.id === 'far')
    const early = project('early', ['A'], '2020-01-01', '2020-01-31')
    install([plan, early], 'plan', ['far'])
    press('c', { ctrl: true })
    seedStore(store, { projectId: 'early', selected: ['kept'] })
    press('v', { ctrl: true })
    expect(state().toast.startsWith(refusedPrefix)).toBe(true)
    expect(projectOf('early').tasks).toEqual([])
    expect(state().selected).toEqual(['kept'])
  })
})
