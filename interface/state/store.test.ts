import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createDefaultSettings, createPhase, createProject, createTask } from '../model/factories'
import { emptyFilter } from '../model/rules'
import type { Project, Task, Workspace } from '../model/schema'
import { cannotSavePrefix, createAppStore, errorText, lostToastDuration, savingLost, savingLostText, storeLost, workspaceKeptRefusal } from './store'
import { fakePersistence } from './testing/fake-persistence'

const fake = vi.hoisted(() => ({ current: null as ReturnType<typeof import('./testing/fake-persistence').fakePersistence> | null }))

vi.mock('./persistence', () => ({
  saveWorkspace: (...args: [Workspace]) => fake.current!.module.saveWorkspace(...args),
  waitForSaves: () => fake.current!.module.waitForSaves(),
  loadWorkspace: () => fake.current!.module.loadWorkspace(),
  createBackup: () => fake.current!.module.createBackup(),
}))


const START = '2026-03-02'
const END = '2026-03-31'

/** A workspace of one project with two phases, "A" and "B", and the given tasks on them. */
function workspaceWith(build: (project: Project) => void = () => undefined): Workspace {
  const project = createProject('Plan', START, END)
  project.id = 'plan'
  project.phases = [createPhase('A'), createPhase('B')]
  project.phases[0].id = 'A'
  project.phases[1].id = 'B'
  build(project)
  const other = createProject('Andet', START, END)
  other.id = 'other'
  return { schemaVersion: 1, projects: [project, other], folders: [], settings: createDefaultSettings() }
}

function task(project: Project, id: string, fields: Partial<Task> = {}): Task {
  const made = Object.assign(createTask(project, 'A', START), { id }, fields)
  if (fields.start && !fields.deadline) made.deadline = fields.start
  project.tasks.push(made)
  return made
}

let persistence: ReturnType<typeof fakePersistence>
let store: ReturnType<typeof createAppStore>

const state = () => store.getState()
const plan = () => state().workspace!.projects.find((project) => project.id === 'plan')!
const taskOf = (id: string) => plan().tasks.find((candidate) => candidate.id === id)
const settle = () => new Promise<void>((resolve) => setImmediate(resolve))

/** A store with the workspace installed as `ready` leaves it, and the plan project open. */
function loaded(workspace = workspaceWith(), projectId: string | null = 'plan') {
  store.setState({ workspace, projectId })
  return workspace
}

beforeEach(() => {
  persistence = fakePersistence()
  fake.current = persistence
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] })
  vi.setSystemTime(new Date('2026-03-10T09:30:00.000Z'))
  store = createAppStore()
})

afterEach(() => {
  vi.useRealTimers()
})

describe('change', () => {
  it('applies an edit on a copy, records the previous workspace and saves the new one', () => {
    const before = loaded()
    const applied = state().change((workspace) => {
      workspace.projects[0].name = 'Ny plan'
    })
    expect(applied).toBe('applied')
    expect(before.projects[0].name).toBe('Plan')
    expect(state()).toMatchObject({ needsSave: true, editRevision: 1, history: [before], future: [], saveStatus: 'saving' })
    expect(plan().name).toBe('Ny plan')
    expect(persistence.saves.map((save) => JSON.parse(save.text).projects[0].name)).toEqual(['Ny plan'])
  })

  it('keeps the edited copy as it is, not as validation normalises it', () => {
    loaded()
    state().change((workspace) => {
      Object.assign(workspace.projects[0], { extra: 'kept' })
    })
    expect(plan()).toHaveProperty('extra', 'kept')
  })

  it('drops an edit that changes nothing: no history, no save, no mark', () => {
    const before = loaded()
    expect(
      state().change((workspace) => {
        workspace.projects[0].name = 'Plan'
      }),
    ).toBe('unchanged')
    expect(state()).toMatchObject({ workspace: before, history: [], needsSave: false, editRevision: 0 })
    expect(persistence.saves).toEqual([])
  })

  it('refuses an invalid result with the issue list and changes nothing', () => {
    const before = loaded(workspaceWith((project) => task(project, 't1')))
    expect(
      state().change((workspace) => {
        workspace.projects[0].tasks[0].deadline = '2026-04-30'
      }),
    ).toBe('refused')
    expect(state().toast.startsWith('Ændring afvist: ')).toBe(true)
    const issues = JSON.parse(state().toast.slice('Ændring afvist: '.length))
    expect(issues).toContainEqual(expect.objectContaining({ code: 'custom', message: 'Opgave uden for projektperioden' }))
    expect(state()).toMatchObject({ workspace: before, history: [], needsSave: false, editRevision: 0 })
    expect(persistence.saves).toEqual([])
  })

  it.each([
    ['a name with half a character', (workspace: Workspace) => void (workspace.projects[0].name = 'Plan \ud83d'), ['projects', 0, 'name'], 'Teksten indeholder et halvt tegn'],
    ['a text past the host’s 50 MB in far fewer characters', (workspace: Workspace) => void (workspace.projects[0].description = '€'.repeat(16_700_000)), [], 'Data overstiger 50 MB'],
  ])('refuses %s as a change, before any save', (_, mutator, path, message) => {
    const before = loaded()
    expect(state().change(mutator)).toBe('refused')
    expect(state().toast.startsWith('Ændring afvist: ')).toBe(true)
    expect(JSON.parse(state().toast.slice('Ændring afvist: '.length))).toEqual([{ code: 'custom', path, message }])
    expect(state()).toMatchObject({ workspace: before, history: [], needsSave: false, editRevision: 0, saveStatus: 'saved' })
    expect(persistence.saves).toEqual([])
  })

  it('does nothing and answers refused before a workspace is loaded', () => {
    const mutator = vi.fn()
    expect(state().change(mutator)).toBe('refused')
    expect(mutator).not.toHaveBeenCalled()
  })

  it('lets a mutator’s exception reach the caller and changes nothing', () => {
    const before = loaded()
    expect(() =>
      state().change((workspace) => {
        workspace.projects[0].name = 'Halvvejs'
        throw new Error('brudt')
      }),
    ).toThrow('brudt')
    expect(state()).toMatchObject({ workspace: before, history: [], needsSave: false })
    expect(before.projects[0].name).toBe('Plan')
  })

  it('gives a mutator that clones part of its workspace a plain copy', () => {
    loaded(workspaceWith((project) => task(project, 't1')))
    state().change((workspace) => {
      const copy = structuredClone(workspace.projects[0].tasks[0])
      workspace.projects[0].tasks.push({ ...copy, id: 't2' })
    })
    expect(plan().tasks.map((candidate) => candidate.id)).toEqual(['t1', 't2'])
  })

  it('keeps 50 snapshots of 51 recorded changes, and 50 undos reach the state after the first', () => {
    loaded()
    for (let n = 1; n <= 51; n += 1) {
      state().change((workspace) => {
        workspace.projects[0].name = `Plan ${n}`
      })
    }
    expect(state().history).toHaveLength(50)
    for (let n = 0; n < 50; n += 1) state().undo()
    expect(plan().name).toBe('Plan 1')
    expect(state().future).toHaveLength(50)
    state().undo()
    expect(plan().name).toBe('Plan 1')
  })

  it.each([
    ['a recorded change empties the redo list', true, 0],
    ['a change without record keeps it', false, 1],
  ])('after an undo, %s', (_, record, futureLength) => {
    loaded()
    state().change((workspace) => {
      workspace.projects[0].name = 'Først'
    })
    state().undo()
    state().change((workspace) => {
      workspace.projects[0].board.viewport = { x: -10, y: -20, zoom: 1 }
    }, record)
    expect(state().future).toHaveLength(futureLength)
  })

  it('redo restores its snapshot, rolling back a change made without record since', () => {
    loaded()
    state().change((workspace) => {
      workspace.projects[0].name = 'Først'
    })
    state().undo()
    state().change((workspace) => {
      workspace.projects[0].board.viewport = { x: -10, y: -20, zoom: 1 }
    }, false)
    state().redo()
    expect(plan().name).toBe('Først')
    expect(plan().board.viewport).toBeUndefined()
  })

  it('undo and redo move one snapshot, mark the workspace and save it, and keep the view state', () => {
    loaded()
    store.setState({ selected: ['x'], taskId: 'x', view: 'list' })
    state().change((workspace) => {
      workspace.projects[0].name = 'Først'
    })
    store.setState({ needsSave: false })
    state().undo()
    expect(state()).toMatchObject({ needsSave: true, editRevision: 2, selected: ['x'], taskId: 'x', view: 'list' })
    expect(plan().name).toBe('Plan')
    expect(state().history).toHaveLength(0)
    state().redo()
    expect(plan().name).toBe('Først')
    expect(state()).toMatchObject({ editRevision: 3, future: [] })
    expect(persistence.saves.map((save) => JSON.parse(save.text).projects[0].name)).toEqual(['Først', 'Plan', 'Først'])
  })

  it.each([
    ['a settings change', (workspace: Workspace) => void (workspace.settings.sidebarCollapsed = true), true, 1],
    ['a viewport change', (workspace: Workspace) => void (workspace.projects[0].board.viewport = { x: 0, y: 0, zoom: 2 }), false, 0],
  ])('without record, %s marks the workspace only when the settings change', (_, mutator, marked, revision) => {
    loaded()
    expect(state().change(mutator, false)).toBe('applied')
    expect(state()).toMatchObject({ needsSave: marked, editRevision: revision, history: [], future: [] })
    expect(persistence.saves).toHaveLength(1)
  })
})

describe('tracked saves', () => {
  const rename = (name: string) =>
    state().change((workspace) => {
      workspace.projects[0].name = name
    })

  it.each([
    ['the first fails while the second waits: the failure shows at once, until the second succeeds', ['Error: disk', null], ['error: Error: disk', 'saved: ']],
    ['the first succeeds while the second waits: still saving, until the second fails', [null, 'disken er fuld'], ['saving: ', 'error: disken er fuld']],
  ])('two edits’ saves in line: %s', async (_, outcomes, shown) => {
    loaded()
    persistence.control.autoSave = false
    rename('Et')
    rename('To')
    expect(state().saveStatus).toBe('saving')
    const seen = []
    for (const [index, failure] of outcomes.entries()) {
      if (failure === null) persistence.saves[index].resolve()
      else persistence.saves[index].reject(failure === 'Error: disk' ? new Error('disk') : failure)
      await settle()
      seen.push(`${state().saveStatus}: ${state().error}`)
    }
    expect(seen).toEqual(shown)
  })

  it('a later successful save clears a shown failure', async () => {
    loaded()
    persistence.control.autoSave = false
    rename('Et')
    persistence.saves[0].reject(new Error('disk'))
    await settle()
    expect(state()).toMatchObject({ saveStatus: 'error', error: 'Error: disk' })
    rename('To')
    persistence.saves[1].resolve()
    await settle()
    expect(state()).toMatchObject({ saveStatus: 'saved', error: '' })
  })
})

describe('retrySave', () => {
  it.each([
    ['a save that succeeds clears the failure', null, { saveStatus: 'saved', error: '' }],
    ['a save that fails shows its own error', 'disken er fuld', { saveStatus: 'error', error: 'disken er fuld' }],
  ])('%s, without moving the tracked saves or marking anything', async (_, failure, expected) => {
    loaded()
    store.setState({ saveStatus: 'error', error: 'Error: disk' })
    persistence.control.autoSave = false
    const done = state().retrySave()
    expect(state().saveStatus).toBe('error')
    if (failure === null) persistence.saves[0].resolve()
    else persistence.saves[0].reject(failure)
    await done
    expect(state()).toMatchObject({ ...expected, needsSave: false, editRevision: 0, history: [] })
    expect(JSON.parse(persistence.saves[0].text).projects[0].name).toBe('Plan')
  })

  it('leaves the status to an edit saved while it ran', async () => {
    loaded()
    store.setState({ saveStatus: 'error', error: 'Error: disk' })
    persistence.control.autoSave = false
    const done = state().retrySave()
    state().change((workspace) => {
      workspace.projects[0].name = 'Ny'
    })
    persistence.saves[0].resolve()
    await done
    expect(state().saveStatus).toBe('saving')
    persistence.saves[1].reject('disken er fuld')
    await settle()
    expect(state()).toMatchObject({ saveStatus: 'error', error: 'disken er fuld' })
  })

  it.each([
    ['a retry that fails again toasts its error', 'disken er fuld', 'disken er fuld'],
    ['a retry that succeeds toasts nothing', null, ''],
  ])('%s', async (_, failure, toast) => {
    loaded()
    store.setState({ saveStatus: 'error', error: 'Error: disk' })
    persistence.control.autoSave = false
    const done = state().retrySave()
    if (failure === null) persistence.saves[0].resolve()
    else persistence.saves[0].reject(failure)
    await done
    expect(state().toast).toBe(toast)
  })

  it('does nothing without a workspace', async () => {
    await state().retrySave()
    expect(persistence.saves).toEqual([])
  })
})

describe('a failed save tried again by itself', () => {
  const locked = 'database is locked'
  const rename = (name: string) =>
    state().change((workspace) => {
      workspace.projects[0].name = name
    })
  const nameIn = (save: { text: string }) => JSON.parse(save.text).projects[0].name as string
  const current = () => JSON.stringify(state().workspace)

  /** A loaded store whose first edit's save has failed; saves wait for the test from then on. */
  async function failedEdit() {
    loaded()
    persistence.control.autoSave = false
    rename('Et')
    persistence.saves[0].reject(locked)
    await settle()
    expect(state()).toMatchObject({ saveStatus: 'error', error: locked })
  }

  /** Advances the clock by `ms` and lets the saves it started begin. */
  async function wait(ms: number) {
    await vi.advanceTimersByTimeAsync(ms)
    await settle()
  }

  it('waits 1 s, then twice as long after each failure up to 10 s, saving the workspace as it is then, until a save succeeds', async () => {
    await failedEdit()
    for (const delay of [1000, 2000, 4000, 8000, 10_000, 10_000]) {
      const before = persistence.saves.length
      await wait(delay - 1)
      expect(persistence.saves).toHaveLength(before)
      await wait(1)
      expect(persistence.saves).toHaveLength(before + 1)
      expect(persistence.saves.at(-1)!.text).toBe(current())
      // The retry shows no "saving": the failure stays in view until a save succeeds.
      expect(state().saveStatus).toBe('error')
      persistence.saves.at(-1)!.reject(locked)
      await settle()
    }
    await wait(10_000)
    persistence.saves.at(-1)!.resolve()
    await settle()
    expect(state()).toMatchObject({ saveStatus: 'saved', error: '', needsSave: true, editRevision: 1 })
    const saves = persistence.saves.length
    await wait(60_000)
    expect(persistence.saves).toHaveLength(saves)
  })

  it('takes each edit made meanwhile as a try of its own, with no retry beside a pending save', async () => {
    await failedEdit()
    rename('To')
    rename('Tre')
    expect(persistence.saves.map(nameIn)).toEqual(['Et', 'To', 'Tre'])
    await wait(30_000)
    expect(persistence.saves).toHaveLength(3)
    persistence.saves[1].reject(locked)
    persistence.saves[2].reject(locked)
    await settle()
    expect(state()).toMatchObject({ saveStatus: 'error', error: locked })
    // The edits' failures count: the wait has doubled.
    await wait(1999)
    expect(persistence.saves).toHaveLength(3)
    await wait(1)
    expect(persistence.saves.map(nameIn)).toEqual(['Et', 'To', 'Tre', 'Tre'])
  })

  it.each([
    ['an edit’s save succeeds', () => void rename('To')],
    ['“prøv igen” succeeds', () => void state().retrySave()],
    ['an explicit save succeeds', () => void state().checkpoint().catch(() => undefined)],
  ])('stops once %s', async (_, succeed) => {
    await failedEdit()
    persistence.control.autoSave = true
    succeed()
    await settle()
    expect(state()).toMatchObject({ saveStatus: 'saved', error: '' })
    const saves = persistence.saves.length
    await wait(60_000)
    expect(persistence.saves).toHaveLength(saves)
  })

  it('“prøv igen” tries at once; failing, it is followed by the next try by itself', async () => {
    await failedEdit()
    await wait(500)
    const done = state().retrySave()
    expect(persistence.saves).toHaveLength(2)
    persistence.saves[1].reject(locked)
    await done
    expect(state()).toMatchObject({ saveStatus: 'error', toast: locked })
    await wait(1999)
    expect(persistence.saves).toHaveLength(2)
    await wait(1)
    expect(persistence.saves).toHaveLength(3)
    expect(persistence.saves[2].text).toBe(current())
  })

  it('tries a failed save-back after loading again, and nothing after a failed load', async () => {
    persistence.control.loadError = 'Query returned no rows'
    await state().ready()
    await wait(60_000)
    expect(persistence.saves).toEqual([])

    persistence.control.loadError = null
    persistence.control.stored = workspaceWith()
    persistence.control.autoSave = false
    const done = state().ready()
    await settle()
    persistence.saves[0].reject(locked)
    await done
    persistence.control.autoSave = true
    await wait(1000)
    expect(persistence.saves).toHaveLength(2)
    expect(state()).toMatchObject({ saveStatus: 'saved', error: '' })
  })
})

/** The host's refusal once the database it opened was deleted or replaced under it. */
const lostRefusal = `${cannotSavePrefix}the database /data/vestrand.sqlite was deleted or replaced while Vestrand runs; nothing more is written to it.`

describe('errorText', () => {
  it('reads the host’s refusal once nothing can be stored in Danish, and leaves any other host error as it is', () => {
    expect(errorText(lostRefusal)).toBe(savingLostText)
    expect(errorText('database is locked')).toBe('database is locked')
  })
})

describe('storage lost', () => {
  // What the host's window event reaches: the store's own handler.
  let lose: () => void
  const rename = (name: string) =>
    state().change((workspace) => {
      workspace.projects[0].name = name
    })
  const lostStatus = { storageLost: true, saveStatus: 'error', error: savingLostText }

  async function wait(ms: number) {
    await vi.advanceTimersByTimeAsync(ms)
    await settle()
  }

  beforeEach(() => {
    store = createAppStore({
      onStorageLost: (handler) => {
        lose = handler
        return () => undefined
      },
    })
  })

  it.each<[string, () => Promise<void> | void]>([
    ['the host says so with nothing unsaved', () => lose()],
    ['the host says so twice', () => {
      lose()
      lose()
    }],
    ['a save is refused for that reason', async () => {
      rename('Et')
      persistence.saves.at(-1)!.reject(lostRefusal)
      await settle()
    }],
    ['the host says so while a failed save waits to be tried again', async () => {
      rename('Et')
      persistence.saves.at(-1)!.reject('database is locked')
      await settle()
      lose()
    }],
  ])('%s: lost for good, shown whatever is unsaved or saved later, and nothing tried by itself', async (_, loseIt) => {
    loaded()
    persistence.control.autoSave = false
    await loseIt()
    expect(state()).toMatchObject(lostStatus)
    expect(storeLost(state())).toBe(true)
    const tried = persistence.saves.length
    await wait(60_000)
    expect(persistence.saves).toHaveLength(tried)

    // A save the host still took, or refused for another reason, and "prøv igen" change nothing of it.
    rename('To')
    expect(state()).toMatchObject(lostStatus)
    persistence.saves.at(-1)!.resolve()
    await settle()
    expect(state()).toMatchObject(lostStatus)
    rename('Tre')
    persistence.saves.at(-1)!.reject('database is locked')
    await settle()
    await state().retrySave()
    await wait(60_000)
    expect(state()).toMatchObject({ ...lostStatus, toast: '' })
    expect(persistence.saves).toHaveLength(tried + 2)
  })

  // A reload reads the stored workspace, a restore installs a backup's; the loss is heard before, while the saves ahead
  // of it run, or while its read is under way.
  it.each<['reload' | 'restore', 'before' | 'during the saves' | 'during the read']>([
    ['reload', 'before'],
    ['reload', 'during the saves'],
    ['reload', 'during the read'],
    ['restore', 'before'],
    ['restore', 'during the saves'],
  ])('a %s with the loss heard %s: refused with the loss, the window’s workspace untouched and nothing saved', async (action, heard) => {
    const before = loaded()
    const foreign = workspaceWith((project) => void (project.name = 'FREMMED'))
    let read!: () => void
    persistence.module.loadWorkspace.mockImplementationOnce(() => new Promise((resolve) => (read = () => resolve(foreign))))
    persistence.control.autoSave = false
    rename('Mit')
    const mine = state().workspace
    if (heard === 'before') lose()
    const saves = persistence.saves.length
    let outcome: unknown = 'pending'
    void (action === 'reload' ? state().reloadWorkspace(600) : state().replaceWorkspace(foreign)).then(
      () => (outcome = 'installed'),
      (error: unknown) => (outcome = error),
    )
    await settle()
    if (heard === 'during the saves') lose()
    persistence.saves.at(-1)!.resolve()
    await settle()
    if (heard === 'during the read') {
      expect(persistence.module.loadWorkspace).toHaveBeenCalledTimes(1)
      lose()
      read()
    }
    if (action === 'reload') {
      // However it ends, a reload lasts its least time, so the refresh's indicator never just flickers.
      await wait(599)
      expect(outcome).toBe('pending')
      await wait(1)
    }
    await settle()
    expect(outcome).toBe(workspaceKeptRefusal)
    expect([errorText(outcome), savingLost(outcome)]).toEqual([savingLostText, true])
    expect(state().workspace).toBe(mine)
    expect(state().history).toEqual([before])
    expect(persistence.saves).toHaveLength(saves)
  })

  it('heard before the workspace is loaded, it leaves a failed load its own text and shows once a load succeeds', async () => {
    lose()
    persistence.control.loadError = 'Query returned no rows'
    await state().ready()
    expect(state()).toMatchObject({ workspace: null, storageLost: true, error: 'Query returned no rows' })

    persistence.control.loadError = null
    persistence.control.stored = workspaceWith()
    await state().ready()
    expect(state().workspace).not.toBeNull()
    expect(state()).toMatchObject(lostStatus)
  })
})

describe('notify', () => {
  it('clears the toast 3500 ms after the first of two equal messages', () => {
    state().notify('Hej')
    vi.advanceTimersByTime(2000)
    state().notify('Hej')
    vi.advanceTimersByTime(1499)
    expect(state().toast).toBe('Hej')
    vi.advanceTimersByTime(1)
    expect(state().toast).toBe('')
  })

  it('keeps a toast that carries the explanation of a lost storage until it can be read', () => {
    state().notify(`Kunne ikke opdatere: ${savingLostText}`, true)
    vi.advanceTimersByTime(lostToastDuration - 1)
    expect(state()).toMatchObject({ toast: `Kunne ikke opdatere: ${savingLostText}`, toastFailed: true })
    vi.advanceTimersByTime(1)
    expect(state().toast).toBe('')
  })

  it('leaves a newer message to its own timer', () => {
    state().notify('Først')
    vi.advanceTimersByTime(3000)
    state().notify('Sidst')
    vi.advanceTimersByTime(500)
    expect(state().toast).toBe('Sidst')
    vi.advanceTimersByTime(3000)
    expect(state().toast).toBe('')
  })
})

describe('checkpoint', () => {
  it('without changes saves and waits, but makes no backup, still saying saved while it saves what is stored', async () => {
    loaded()
    persistence.control.autoSave = false
    const done = state().checkpoint()
    expect(state().saveStatus).toBe('saved')
    persistence.saves[0].resolve()
    await done
    expect(persistence.saves).toHaveLength(1)
    expect(persistence.control.backups).toBe(0)
    expect(state()).toMatchObject({ needsSave: false, saveStatus: 'saved' })
  })

  it('without changes still clears a failure that its own save has mended', async () => {
    loaded()
    store.setState({ saveStatus: 'error', error: 'Error: disk' })
    await state().checkpoint()
    expect(state()).toMatchObject({ saveStatus: 'saved', error: '' })
  })

  it('with changes makes a backup and clears the mark', async () => {
    loaded()
    state().change((workspace) => {
      workspace.projects[0].name = 'Ny'
    })
    store.setState({ saveStatus: 'error', error: 'Error: gammel' })
    await state().checkpoint()
    expect(persistence.control.backups).toBe(1)
    expect(state()).toMatchObject({ needsSave: false, saveStatus: 'saved', error: '' })
    expect(JSON.parse(persistence.saves.at(-1)!.text).projects[0].name).toBe('Ny')
  })

  it('keeps the mark, and leaves the status to the newer save, when an edit arrives during the backup', async () => {
    loaded()
    state().change((workspace) => {
      workspace.projects[0].name = 'Ny'
    })
    persistence.control.duringBackup = () => {
      persistence.control.autoSave = false
      state().change((workspace) => {
        workspace.projects[0].name = 'Nyere'
      })
    }
    await state().checkpoint()
    expect(state()).toMatchObject({ needsSave: true, saveStatus: 'saving' })
    persistence.saves.at(-1)!.reject('disken er fuld')
    await settle()
    expect(state()).toMatchObject({ needsSave: true, saveStatus: 'error', error: 'disken er fuld' })
  })

  it('rejects on a failed backup and keeps the mark', async () => {
    loaded()
    state().change((workspace) => {
      workspace.projects[0].name = 'Ny'
    })
    persistence.control.backupError = 'Backupmappen mangler'
    await expect(state().checkpoint()).rejects.toBe('Backupmappen mangler')
    expect(state().needsSave).toBe(true)
  })

  it('rejects on a failed save without making a backup', async () => {
    loaded()
    state().change((workspace) => {
      workspace.projects[0].name = 'Ny'
    })
    persistence.control.autoSave = false
    const done = state().checkpoint()
    persistence.saves.at(-1)!.reject(new Error('disk'))
    await expect(done).rejects.toThrow('disk')
    expect(state()).toMatchObject({ needsSave: true, saveStatus: 'error', error: 'Error: disk' })
    expect(persistence.control.backups).toBe(0)
  })

  it('fulfils at once without a workspace', async () => {
    await state().checkpoint()
    expect(persistence.saves).toEqual([])
  })
})

describe('ready', () => {
  it('installs the default workspace when nothing is stored and saves it at once', async () => {
    persistence.control.stored = workspaceWith()
    await state().ready()
    expect(plan().name).toBe('Plan')
    expect(persistence.saves).toHaveLength(1)
    expect(state()).toMatchObject({ saveStatus: 'saved', error: '', needsSave: false, history: [] })
  })

  it('after a failed load writes nothing, shows the error, and a retry recovers', async () => {
    persistence.control.loadError = 'Query returned no rows'
    await state().ready()
    expect(state()).toMatchObject({ workspace: null, saveStatus: 'error', error: 'Query returned no rows' })
    expect(persistence.saves).toEqual([])

    persistence.control.loadError = null
    persistence.control.stored = workspaceWith()
    await state().ready()
    expect(state()).toMatchObject({ saveStatus: 'saved', error: '' })
    expect(state().workspace).not.toBeNull()
  })

  it('keeps the loaded workspace when only the save-back fails', async () => {
    persistence.control.stored = workspaceWith()
    persistence.control.autoSave = false
    const done = state().ready()
    await settle()
    persistence.saves[0].reject(new Error('skrivebeskyttet'))
    await done
    expect(state()).toMatchObject({ saveStatus: 'error', error: 'Error: skrivebeskyttet' })
    expect(plan().name).toBe('Plan')
  })

  it('loads once when started twice, and keeps a loaded workspace afterwards', async () => {
    persistence.control.stored = workspaceWith()
    await Promise.all([state().ready(), state().ready()])
    state().change((workspace) => {
      workspace.projects[0].name = 'Redigeret'
    })
    await state().ready()
    expect(persistence.module.loadWorkspace).toHaveBeenCalledTimes(1)
    expect(plan().name).toBe('Redigeret')
  })
})

describe('replaceWorkspace', () => {
  it('installs the workspace as a whole, keeping view, filter and query', async () => {
    loaded()
    state().change((workspace) => {
      workspace.projects[0].name = 'Ny'
    })
    const filter = { ...emptyFilter, status: 'todo' }
    store.setState({ taskId: 't', selected: ['t'], view: 'calendar', filter, query: 'søg', needsSave: false })
    const restored = workspaceWith()
    await state().replaceWorkspace(restored)
    expect(state()).toMatchObject({
      workspace: restored,
      projectId: null,
      taskId: null,
      selected: [],
      history: [],
      future: [],
      view: 'calendar',
      filter,
      query: 'søg',
      needsSave: true,
      editRevision: 2,
      saveStatus: 'saved',
    })
    expect(JSON.parse(persistence.saves.at(-1)!.text).projects[0].name).toBe('Plan')
  })

  it('rejects after a failed save and changes nothing', async () => {
    const before = loaded()
    persistence.control.autoSave = false
    state().change((workspace) => {
      workspace.projects[0].name = 'Ny'
    })
    persistence.saves[0].reject('disken er fuld')
    const current = state().workspace
    await expect(state().replaceWorkspace(workspaceWith())).rejects.toBe('disken er fuld')
    expect(state().workspace).toBe(current)
    expect(state().history).toEqual([before])
    expect(state().projectId).toBe('plan')
  })

  it('rejects with the error of its own save, leaving the new workspace installed', async () => {
    loaded()
    persistence.control.autoSave = false
    const restored = workspaceWith()
    const done = state().replaceWorkspace(restored)
    await settle()
    persistence.saves[0].reject('disken er fuld')
    await expect(done).rejects.toBe('disken er fuld')
    expect(state().workspace).toBe(restored)
  })
})

describe('view state actions', () => {
  it('openProject resets the view state and histories and stamps the project without marking it', () => {
    loaded(workspaceWith(), null)
    state().change((workspace) => {
      workspace.projects[1].name = 'Før'
    })
    store.setState({ needsSave: false, view: 'list', selected: ['a'], taskId: 'a', filter: { ...emptyFilter, tag: 'x' }, query: 'q' })
    state().openProject('plan')
    expect(state()).toMatchObject({
      projectId: 'plan',
      view: 'board',
      selected: [],
      taskId: null,
      filter: emptyFilter,
      query: '',
      history: [],
      future: [],
      needsSave: false,
    })
    expect(plan().lastOpened).toBe('2026-03-10T09:30:00.000Z')
    expect(state().currentProject()?.id).toBe('plan')
  })

  it('closeProject returns to the dashboard and keeps the histories', () => {
    loaded()
    state().change((workspace) => {
      workspace.projects[0].name = 'Ny'
    })
    state().openTask('a')
    store.setState({ selected: ['a'] })
    state().closeProject()
    expect(state()).toMatchObject({ projectId: null, taskId: null, selected: ['a'], view: 'board' })
    expect(state().history).toHaveLength(1)
    expect(persistence.saves).toHaveLength(1)
  })

  it('setView closes the task panel and clears the selection; select and openTask set their fields', () => {
    loaded()
    state().select(['a', 'b'])
    state().openTask('a')
    expect(state()).toMatchObject({ selected: ['a', 'b'], taskId: 'a' })
    state().setView('timeline')
    expect(state()).toMatchObject({ view: 'timeline', selected: [], taskId: null })
    expect(persistence.saves).toEqual([])
  })
})

describe('the open task and the selection', () => {
  const board = () => workspaceWith((project) => ['a', 'b', 'c'].forEach((id) => task(project, id)))

  it.each([
    ['nothing selected', [], 'a', ['a']],
    ['another task selected', ['b'], 'a', ['a']],
    ['the task among others, as a Ctrl+click adds it', ['b', 'a'], 'a', ['b', 'a']],
  ])('opening a task with %s makes the keys act on what the panel shows', (_, selected, id, after) => {
    loaded(board())
    store.setState({ selected })
    state().openTask(id)
    expect(state()).toMatchObject({ taskId: id, selected: after })
    state().openTask(null)
    expect(state()).toMatchObject({ taskId: null, selected: after })
  })

  it.each([
    ['a duplicate', () => state().duplicateTasks()],
    ['a paste', () => state().pasteTasks(plan().tasks.slice(1))],
  ])('undoing %s made with the panel open leaves the open task selected, not the copies that went', (_, make) => {
    loaded(board())
    state().openTask('a')
    make()
    expect(state().selected).not.toContain('a')
    state().undo()
    expect(state()).toMatchObject({ taskId: 'a', selected: ['a'] })
    state().redo()
    expect(state().selected).toEqual(['a'])
  })

  it('an undo keeps a selection of tasks that are still there, and leaves one alone with no task open', () => {
    loaded(board())
    state().openTask('a')
    state().select(['b', 'c'])
    state().editTask('b', { title: 'Ændret' })
    state().undo()
    expect(state().selected).toEqual(['b', 'c'])
    state().openTask(null)
    state().select(['b'])
    state().duplicateTasks()
    const copies = state().selected
    state().undo()
    expect(state().selected).toEqual(copies)
  })
})

describe('addTask', () => {
  it('creates a task in the first phase at the project start and opens it', () => {
    loaded()
    store.setState({ filter: { ...emptyFilter, phase: 'B' }, query: 'x' })
    state().addTask()
    const created = plan().tasks[0]
    expect(created).toMatchObject({ phaseId: 'A', start: START, deadline: START, y: 28, title: 'Ny opgave' })
    expect(state()).toMatchObject({ taskId: created.id, selected: [created.id], filter: emptyFilter, query: '' })
    expect(state().history).toHaveLength(1)
  })

  it.each([
    ['a project without phases', (project: Project) => void (project.phases = []), undefined, 'Opret en fase først'],
    ['the given locked phase', (project: Project) => void (project.phases[1].locked = true), 'B', 'Fasen er låst'],
    ['a locked first phase', (project: Project) => void (project.phases[0].locked = true), undefined, 'Fasen er låst'],
  ])('refuses %s with a toast', (_, build, phaseId, message) => {
    loaded(workspaceWith(build))
    state().addTask(phaseId)
    expect(state().toast).toBe(message)
    expect(plan().tasks).toEqual([])
    expect(state().taskId).toBeNull()
  })

  it('turns stacking on when the new card lands on a card of the same day, and pushes nothing', () => {
    loaded(workspaceWith((project) => task(project, 'old', { y: 100 })))
    state().addTask('A', START, 28)
    expect(plan().board.stackCards).toBe(true)
    expect(taskOf('old')!.y).toBe(100)
  })

  it('pushes an overlapping card of another day down below the new one', () => {
    loaded(workspaceWith((project) => task(project, 'old', { start: START, deadline: '2026-03-04', y: 28 })))
    state().addTask('A', '2026-03-03', 28)
    expect(plan().board.stackCards).toBe(false)
    expect(taskOf('old')!.y).toBe(28 + 156 + 12)
  })

  it('widens the period before pushing cards, so a first-day card stays where it is', () => {
    loaded(workspaceWith((project) => task(project, 'first', { y: 28 })))
    state().addTask('A', '2026-02-27', 28)
    expect(plan().start).toBe('2026-02-27')
    expect(taskOf('first')!.y).toBe(28)
  })

  it('does nothing without an open project', () => {
    loaded(workspaceWith(), null)
    state().addTask()
    expect(state().taskId).toBeNull()
    expect(persistence.saves).toEqual([])
  })
})

describe('editTask and toggleTask', () => {
  const withTask = (fields: Partial<Task> = {}) => loaded(workspaceWith((project) => task(project, 't', fields)))

  it.each<[string, Partial<Task>, Partial<Task>, Partial<Task>]>([
    ['a colour alone switches to a custom colour', {}, { color: 'blue' }, { color: 'blue', colorMode: 'custom' }],
    ['a colour with its mode keeps the mode', {}, { color: 'blue', colorMode: 'phase' }, { colorMode: 'phase' }],
    ['todo removes the planned placeholder', { status: 'progress', plannedPlaceholder: { height: 200 } }, { status: 'todo' }, { plannedPlaceholder: null, completedAt: null }],
    ['completed stamps the completion time', {}, { status: 'completed' }, { completedAt: '2026-03-10T09:30:00.000Z' }],
    ['completed keeps an earlier completion time', { status: 'completed', completedAt: '2026-03-01T08:00:00.000Z' }, { status: 'completed', title: 'Igen' }, { completedAt: '2026-03-01T08:00:00.000Z' }],
    ['a deadline before the start becomes the start', {}, { start: '2026-03-10', deadline: '2026-03-05' }, { start: '2026-03-10', deadline: '2026-03-10' }],
    ['undefined fields are not copied', {}, { title: undefined, notes: 'n' }, { title: 'Ny opgave', notes: 'n' }],
  ])('%s', (_, fields, patch, expected) => {
    withTask(fields)
    state().editTask('t', patch)
    expect(taskOf('t')).toMatchObject(expected)
  })

  it('widens the project period to the task’s dates', () => {
    withTask()
    state().editTask('t', { start: '2026-02-20', deadline: '2026-04-02' })
    expect(plan()).toMatchObject({ start: '2026-02-20', end: '2026-04-02' })
  })

  it('ignores an unknown task', () => {
    withTask()
    state().editTask('nobody', { title: 'x' })
    state().toggleTask('nobody')
    expect(state().history).toEqual([])
  })

  it('toggles a delayed task to completed and back to todo', () => {
    withTask({ status: 'delayed' })
    state().toggleTask('t')
    expect(taskOf('t')).toMatchObject({ status: 'completed', completedAt: '2026-03-10T09:30:00.000Z' })
    state().toggleTask('t')
    expect(taskOf('t')).toMatchObject({ status: 'todo', completedAt: null })
  })
})

describe('deleteTasks', () => {
  const linked = () =>
    loaded(
      workspaceWith((project) => {
        task(project, 'free')
        task(project, 'fixed', { locked: true })
        task(project, 'walled', { phaseId: 'B' })
        project.phases[1].locked = true
        project.dependencies.push(
          { id: 'd1', source: 'free', target: 'fixed', type: 'depends' },
          { id: 'd2', source: 'fixed', target: 'walled', type: 'related' },
        )
      }),
    )

  it('removes only unlocked tasks outside locked phases, with their links, in one undoable step', () => {
    linked()
    store.setState({ selected: ['free', 'fixed', 'walled'], taskId: 'fixed' })
    state().deleteTasks()
    expect(plan().tasks.map((candidate) => candidate.id)).toEqual(['fixed', 'walled'])
    expect(plan().dependencies.map((dependency) => dependency.id)).toEqual(['d2'])
    expect(state()).toMatchObject({ selected: [], taskId: null, toast: 'Opgaver slettet · Ctrl+Z for at fortryde' })
    state().undo()
    expect(plan().tasks).toHaveLength(3)
    expect(plan().dependencies).toHaveLength(2)
  })

  it('with only locked tasks selected removes nothing and shows no toast', () => {
    linked()
    store.setState({ selected: ['fixed', 'walled'] })
    state().deleteTasks()
    expect(plan().tasks).toHaveLength(3)
    expect(state()).toMatchObject({ selected: [], toast: '', history: [] })
  })
})

describe('duplicateTasks', () => {
  it('appends unlocked copies 24 px lower with new ids and selects them', () => {
    loaded(
      workspaceWith((project) => {
        const first = task(project, 'a', { y: 40, locked: true })
        first.checklist = [{ id: 'c1', title: 'Punkt', done: true }]
        task(project, 'b', { y: 60 })
        task(project, 'c')
        project.dependencies.push({ id: 'd', source: 'a', target: 'b', type: 'depends' })
      }),
    )
    store.setState({ selected: ['b', 'a'] })
    state().duplicateTasks()
    const copies = plan().tasks.slice(3)
    expect(copies.map((copy) => [copy.title, copy.y, copy.locked])).toEqual([
      ['Ny opgave — kopi', 64, false],
      ['Ny opgave — kopi', 84, false],
    ])
    expect(copies[0].checklist).toEqual([{ id: expect.not.stringMatching(/^c1$/), title: 'Punkt', done: true }])
    expect(new Set(copies.map((copy) => copy.id)).has('a')).toBe(false)
    expect(plan().dependencies).toHaveLength(1)
    expect(state().selected).toEqual(copies.map((copy) => copy.id))
  })

  it('leaves out copies for a locked phase and says so', () => {
    loaded(
      workspaceWith((project) => {
        task(project, 'open')
        task(project, 'walled', { phaseId: 'B' })
        project.phases[1].locked = true
      }),
    )
    store.setState({ selected: ['open', 'walled'] })
    state().duplicateTasks()
    expect(plan().tasks.map((candidate) => candidate.phaseId)).toEqual(['A', 'B', 'A'])
    expect(state().toast).toBe('Fasen er låst')
    expect(state().selected).toEqual([plan().tasks[2].id])
  })

  it('still selects the copies when the change is refused', () => {
    loaded(workspaceWith((project) => task(project, 'long', { title: 'x'.repeat(498) })))
    store.setState({ selected: ['long'] })
    state().duplicateTasks()
    expect(plan().tasks).toHaveLength(1)
    expect(state().toast.startsWith('Ændring afvist: ')).toBe(true)
    expect(state().selected).toHaveLength(1)
    expect(state().selected[0]).not.toBe('long')
  })
})

describe('connect and reconnect', () => {
  // a → b depends, b → c related, c → a depends: no cycle, since related links do not count.
  const chain = () =>
    loaded(
      workspaceWith((project) => {
        for (const id of ['a', 'b', 'c', 'd']) task(project, id)
        project.dependencies.push(
          { id: 'ab', source: 'a', target: 'b', type: 'depends' },
          { id: 'bc', source: 'b', target: 'c', type: 'related' },
          { id: 'ca', source: 'c', target: 'a', type: 'depends' },
        )
      }),
    )
  const links = () => plan().dependencies.map((dependency) => `${dependency.id}:${dependency.source}>${dependency.target}:${dependency.type}`)
  const original = ['ab:a>b:depends', 'bc:b>c:related', 'ca:c>a:depends']

  it('adds a "depends" link once, silently ignoring a repeat, an existing pair of any type and a self-link', () => {
    chain()
    state().connect('a', 'd')
    state().connect('a', 'd')
    state().connect('b', 'c')
    state().connect('a', 'a')
    expect(links()).toEqual([...original, expect.stringMatching(/^.+:a>d:depends$/)])
    expect(state().toast).toBe('')
    expect(state().history).toHaveLength(1)
  })

  it('refuses a cycle, but the reverse of a "related" link is no cycle', () => {
    chain()
    state().connect('b', 'a')
    expect(state().toast).toBe('Forbindelsen ville skabe en cirkulær afhængighed')
    expect(links()).toEqual(original)
    state().connect('c', 'b')
    expect(links()).toHaveLength(4)
  })

  it('moves a link in place, keeping its id and type', () => {
    chain()
    state().reconnect('bc', 'a', 'd')
    expect(links()).toEqual(['ab:a>b:depends', 'bc:a>d:related', 'ca:c>a:depends'])
  })

  it.each([
    ['onto a pair another link holds', 'bc', 'a', 'b'],
    ['onto itself', 'bc', 'd', 'd'],
    ['into a cycle', 'ca', 'b', 'a'],
  ])('refuses a move %s', (_, id, source, target) => {
    chain()
    state().reconnect(id, source, target)
    expect(state().toast).toBe('Denne forbindelse ville være duplikeret eller cirkulær')
    expect(links()).toEqual(original)
  })

  it('ignores an unknown link or task silently', () => {
    chain()
    state().reconnect('nope', 'a', 'd')
    state().reconnect('bc', 'a', 'ghost')
    expect(state().toast).toBe('')
    expect(state().history).toEqual([])
  })
})

describe('editProject', () => {
  it('changes the open project only, and nothing without one', () => {
    loaded()
    expect(state().editProject((project) => void (project.name = 'Åben'))).toBe('applied')
    expect(plan().name).toBe('Åben')
    store.setState({ projectId: null })
    expect(state().editProject((project) => void (project.name = 'Ingen'))).toBe('unchanged')
    expect(plan().name).toBe('Åben')
  })
})
