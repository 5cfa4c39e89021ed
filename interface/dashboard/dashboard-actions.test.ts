import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createDefaultSettings, createProject } from '../model/factories'
import type { Project, Workspace } from '../model/schema'
import { appStore, initialState } from '../state/store'
import { fakePersistence } from '../state/testing/fake-persistence'
import { duplicateAndNotify, moveToFolder, refreshProjects, saveProjectAs } from './dashboard-actions'
import { seedStore } from '../state/testing/seed'

const fake = vi.hoisted(() => ({ current: null as ReturnType<typeof import('../state/testing/fake-persistence').fakePersistence> | null }))

vi.mock('../state/persistence', () => ({
  saveWorkspace: (...args: [Workspace]) => fake.current!.module.saveWorkspace(...args),
  waitForSaves: () => fake.current!.module.waitForSaves(),
  loadWorkspace: () => fake.current!.module.loadWorkspace(),
  createBackup: () => fake.current!.module.createBackup(),
}))

function project(id: string, fields: Partial<Project> = {}): Project {
  return Object.assign(createProject(id, '2026-03-02', '2026-03-31'), { id }, fields)
}

function workspace(...projects: Project[]): Workspace {
  return { schemaVersion: 1, projects, folders: [{ id: 'f1', name: 'Arbejde', color: '#6388bc' }], settings: createDefaultSettings() }
}

let persistence: ReturnType<typeof fakePersistence>
const state = () => appStore.getState()
const named = (id: string) => state().workspace!.projects.find((candidate) => candidate.id === id)

beforeEach(() => {
  persistence = fakePersistence()
  fake.current = persistence
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] })
  vi.setSystemTime(new Date('2026-03-10T09:30:00.000Z'))
  seedStore(appStore, { ...initialState(), workspace: workspace(project('a'), project('b')) })
})

afterEach(() => {
  vi.useRealTimers()
})

/** Starts a refresh and reports whether it has settled, so a test can look in at any moment. */
function startRefresh() {
  const run = { settled: false, done: Promise.resolve() }
  run.done = refreshProjects().then(() => {
    run.settled = true
  })
  return run
}

describe('refreshProjects', () => {
  it('installs the stored workspace as it is: no save, histories and marks untouched', async () => {
    const stored = workspace(project('stored'))
    persistence.control.stored = stored
    const history = [workspace()]
    seedStore(appStore, { history, needsSave: true })
    const run = startRefresh()
    await vi.advanceTimersByTimeAsync(600)
    await run.done
    expect(state().workspace).toEqual(stored)
    expect(state()).toMatchObject({ history, future: [], needsSave: true, editRevision: 0, toast: 'Projekterne er opdateret' })
    expect(persistence.saves).toHaveLength(0)
  })

  const edits: [string, () => void, string][] = [
    ['an undoable edit', () => void moveToFolder('a', 'f1'), 'f1'],
    // A stamp without a history entry leaves the edit revision where it was.
    ['a project opened, stamping lastOpened', () => state().openProject('a'), '2026-03-10T09:30:00.100Z'],
  ]
  it.each(edits)('drops the loaded workspace after %s, yet reports it as refreshed', async (_, edit, kept) => {
    persistence.control.stored = workspace(project('stored'))
    const run = startRefresh()
    await vi.advanceTimersByTimeAsync(100)
    edit()
    await vi.advanceTimersByTimeAsync(500)
    await run.done
    expect(named('stored')).toBeUndefined()
    expect([named('a')!.folderId, named('a')!.lastOpened]).toContain(kept)
    expect(state().toast).toBe('Projekterne er opdateret')
  })

  it('shows the failed latest save and changes nothing, after the same minimum time', async () => {
    persistence.control.autoSave = false
    persistence.control.stored = workspace(project('stored'))
    moveToFolder('a', 'f1')
    persistence.saves[0].reject('disk er fuld')
    const before = state().workspace
    const run = startRefresh()
    await vi.advanceTimersByTimeAsync(599)
    expect(run.settled).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    await run.done
    expect(state().toast).toBe('Kunne ikke opdatere: disk er fuld')
    expect(state().workspace).toBe(before)
    expect(persistence.module.loadWorkspace).not.toHaveBeenCalled()
  })

  it('shows a failed load with its text once the minimum time is over', async () => {
    persistence.control.loadError = new Error('ugyldig tekst')
    const before = state().workspace
    const run = startRefresh()
    await vi.advanceTimersByTimeAsync(599)
    expect([run.settled, state().toast]).toEqual([false, ''])
    await vi.advanceTimersByTimeAsync(1)
    await run.done
    expect(state().toast).toBe('Kunne ikke opdatere: Error: ugyldig tekst')
    expect(state().workspace).toBe(before)
  })

  it('never settles before 600 ms, counted from when the pending saves have run', async () => {
    persistence.control.autoSave = false
    persistence.control.stored = workspace(project('stored'))
    moveToFolder('a', 'f1')
    const run = startRefresh()
    await vi.advanceTimersByTimeAsync(1000)
    expect(run.settled).toBe(false)
    persistence.saves[0].resolve()
    await vi.advanceTimersByTimeAsync(599)
    expect(run.settled).toBe(false)
    await vi.advanceTimersByTimeAsync(1)
    expect(run.settled).toBe(true)
  })
})

describe('duplicateAndNotify', () => {
  it('appends the copy in one undoable step and says so', () => {
    duplicateAndNotify(named('a')!)
    expect(state().workspace!.projects.map((entry) => entry.name)).toEqual(['a', 'b', 'a — kopi'])
    expect(state().toast).toBe('Projekt duplikeret')
    state().undo()
    expect(state().workspace!.projects).toHaveLength(2)
  })

  it('leaves the refusal showing when the copy breaks a rule', () => {
    const long = project('long', { name: 'x'.repeat(495) })
    seedStore(appStore, { workspace: workspace(long) })
    duplicateAndNotify(long)
    expect(state().workspace!.projects).toHaveLength(1)
    expect(state().toast).toMatch(/^Ændring afvist: /)
  })
})

describe('saveProjectAs', () => {
  const outcomes: [string, () => Promise<boolean>, string][] = [
    ['written', async () => true, 'Projekt gemt som fil'],
    ['cancelled', async () => false, ''],
    ['failed with a host error', async () => Promise.reject('Adgang nægtet'), 'Adgang nægtet'],
    ['failed with an error of its own', async () => Promise.reject(new Error('kunne ikke skrive')), 'Error: kunne ikke skrive'],
  ]
  it.each(outcomes)('%s', async (_, write, toast) => {
    await saveProjectAs(named('a')!, write)
    expect(state().toast).toBe(toast)
    expect(persistence.saves).toHaveLength(0)
  })
})
