import { beforeEach, describe, expect, it, vi } from 'vitest'
import { createDefaultSettings, createPhase, createProject, createTask } from '../model/factories'
import { boardGrid } from '../model/geometry'
import { phaseLanes } from '../model/lanes'
import type { Project, Workspace } from '../model/schema'
import { stackRefusedMessage } from './actions'
import { createAppStore } from './store'
import type { ChangeResult } from './store-types'
import { fakePersistence } from './testing/fake-persistence'
import { installed } from './testing/persistence-stand-in'

vi.mock('./persistence', () => import('./testing/persistence-stand-in'))

function project(id: string, name = id): Project {
  const made = Object.assign(createProject(name, '2026-03-02', '2026-03-31'), { id })
  made.phases = [createPhase('A')]
  made.tasks = [createTask(made, made.phases[0].id, '2026-03-03')]
  return made
}

let store: ReturnType<typeof createAppStore>
const state = () => store.getState()

beforeEach(() => {
  installed.current = fakePersistence()
  store = createAppStore()
  const workspace: Workspace = {
    schemaVersion: 1,
    projects: [project('a'), project('open', 'Åben')],
    folders: [{ id: 'f1', name: 'Her', color: '#ab83b4' }],
    settings: createDefaultSettings(),
  }
  workspace.projects[1].folderId = 'f1'
  store.setState({ workspace, projectId: 'open' })
})

const open = () => state().workspace!.projects[1]

describe('importProjects', () => {
  // What used to take a replay of the import on a copy: whether nothing changed or the store refused.
  it.each<[string, (current: Project) => Project, boolean, 'applied' | 'unchanged' | 'refused', number]>([
    ['new projects', (current) => structuredClone(current), false, 'applied', 3],
    ['a replace by identical content', (current) => structuredClone(current), true, 'unchanged', 2],
    ['a replace by a file of another name', (current) => ({ ...structuredClone(current), name: 'Fra fil' }), true, 'applied', 2],
    ['a replace the store refuses', (current) => ({ ...structuredClone(current), name: 'x'.repeat(501) }), true, 'refused', 2],
  ])('%s', (_, file, replace, result, count) => {
    const before = state().workspace
    const outcome = state().importProjects([file(open())], replace ? 'open' : null)
    expect(outcome.result).toBe(result)
    expect(state().workspace!.projects).toHaveLength(count)
    if (result === 'applied') expect(state().workspace!.projects.map((entry) => entry.id)).toContain(outcome.ids[0])
    else expect(state().workspace).toBe(before)
    expect(state().toast.startsWith('Ændring afvist: ')).toBe(result === 'refused')
  })
})

describe('setSettings', () => {
  it.each([
    [false, 0],
    [true, 1],
  ])('undoable %s makes %s history entries, and marks the workspace either way', (undoable, entries) => {
    expect(state().setSettings({ workSort: 'priority' }, { undoable })).toBe('applied')
    expect(state().workspace!.settings.workSort).toBe('priority')
    expect(state()).toMatchObject({ needsSave: true, editRevision: 1 })
    expect(state().history).toHaveLength(entries)
  })
})

describe('filter and query', () => {
  it('merge into the view state without touching the workspace or its history', () => {
    const workspace = state().workspace
    state().setFilter({ status: 'todo' })
    state().setFilter({ phase: 'p' })
    state().setQuery('søg')
    expect(state()).toMatchObject({ filter: { status: 'todo', phase: 'p' }, query: 'søg', workspace, history: [] })
    state().clearFilter()
    expect(state()).toMatchObject({ filter: { status: '', phase: '' }, query: '' })
  })
})

describe('project card and folder actions', () => {
  it('change only the named project or folder, each in one undoable step', () => {
    expect(state().setProjectFields('a', { favorite: true, folderId: 'f1' })).toBe('applied')
    expect(state().removeFolder('f1')).toBe('applied')
    const [a, current] = state().workspace!.projects
    expect([a.favorite, a.folderId, current.folderId, state().workspace!.folders]).toEqual([true, null, null, []])
    expect(state().history).toHaveLength(2)
    expect(state().setProjectFields('ghost', { favorite: true })).toBe('unchanged')
    expect(state().duplicateProject('ghost')).toBe('unchanged')
  })
})

describe('closeProject', () => {
  it('clears the open project and task and keeps the rest of the view state', () => {
    store.setState({ taskId: 't', selected: ['t'], query: 'q' })
    state().closeProject()
    expect(state()).toMatchObject({ projectId: null, taskId: null, selected: ['t'], query: 'q' })
  })
})

describe('board card edits', () => {
  // The open project's one card, moved or resized to the column of 10 March in its one lane.
  it.each<[string, () => ChangeResult]>([
    ['a drop', () => state().dropCards([{ id: open().tasks[0].id, x: boardGrid(open()).dateToX('2026-03-10'), y: 64 }], phaseLanes(open()), null)],
    ['a stack drop', () => state().dropStack([open().tasks[0].id], { x: boardGrid(open()).dateToX('2026-03-10'), y: 64 }, phaseLanes(open()))],
    ['a resize', () => state().resizeCard(open().tasks[0].id, { x: boardGrid(open()).dateToX('2026-03-10'), y: 64, width: 188, height: 156 }, 0)],
  ])('%s is one undoable step', (_, edit) => {
    expect(edit()).toBe('applied')
    expect(open().tasks[0].start).toBe('2026-03-10')
    expect(state().history).toHaveLength(1)
    state().undo()
    expect(open().tasks[0].start).toBe('2026-03-03')
  })

  it('a stack dropped on a locked lane stays and says why', () => {
    const [a, current] = state().workspace!.projects
    store.setState({ workspace: { ...state().workspace!, projects: [a, { ...current, phases: [{ ...current.phases[0], locked: true }] }] } })
    const before = state().workspace
    expect(state().dropStack([open().tasks[0].id], { x: 400, y: 64 }, phaseLanes(open()))).toBe('unchanged')
    expect(state().workspace).toBe(before)
    expect(state().toast).toBe(stackRefusedMessage)
  })
})
