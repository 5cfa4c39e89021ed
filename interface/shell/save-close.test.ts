// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createDefaultSettings, createProject } from '../model/factories'
import type { Workspace } from '../model/schema'
import type { CloseRequestEvent } from '../state/platform'
import { cannotSavePrefix, createAppStore } from '../state/store'
import { fakePersistence, type FakeSave } from '../state/testing/fake-persistence'
import { installed } from '../state/testing/persistence-stand-in'
import { closeFailedPrefix, createSaveClose, listenForClose, newChangesMessage, saveFailedPrefix, savedMessage } from './save-close'
import { seedChange, seedStore } from '../state/testing/seed'

vi.mock('../state/persistence', () => import('../state/testing/persistence-stand-in'))

const settle = () => new Promise<void>((resolve) => setImmediate(resolve))

let persistence: ReturnType<typeof fakePersistence>
let store: ReturnType<typeof createAppStore>
let platform: { closeWindow: ReturnType<typeof vi.fn<() => Promise<void>>>; destroyWindow: ReturnType<typeof vi.fn<() => Promise<void>>> }
let busy: boolean[]
let asked: number
let flow: ReturnType<typeof createSaveClose>
// The host's word that its database was deleted or replaced, as the store hears it.
let lose: () => void

const state = () => store.getState()

/** An undoable edit: it marks the workspace as changed since the last checkpoint. */
const edit = (name = 'Ændret') =>
  seedChange(store, (workspace) => {
    workspace.projects[0].name = name
  })

/** A change that is neither undoable nor a setting: saved, but no reason to ask before closing. */
const quietChange = () =>
  seedChange(store, (workspace) => {
    workspace.projects[0].board.viewport = { x: -40, y: 0, zoom: 1 }
  }, false)

function request(): CloseRequestEvent & { prevented: () => boolean } {
  let prevented = false
  return {
    preventDefault: () => {
      prevented = true
    },
    get defaultPrevented() {
      return prevented
    },
    prevented: () => prevented,
  }
}

beforeEach(() => {
  persistence = fakePersistence()
  installed.current = persistence
  store = createAppStore({
    onStorageLost: (handler) => {
      lose = handler
      return () => undefined
    },
  })
  const workspace: Workspace = { schemaVersion: 1, projects: [createProject('Plan', '2026-03-02', '2026-03-31')], folders: [], settings: createDefaultSettings() }
  seedStore(store, { workspace })
  platform = { closeWindow: vi.fn(async () => undefined), destroyWindow: vi.fn(async () => undefined) }
  busy = []
  asked = 0
  flow = createSaveClose({
    store,
    platform,
    setSaveBusy: (value) => busy.push(value),
    askBeforeClosing: () => {
      asked += 1
    },
  })
})

describe('saveNow', () => {
  const cases: {
    name: string
    arrange: () => void
    result: boolean
    toast: string
    backups: number
    needsSave: boolean
  }[] = [
    { name: 'after an edit: one backup, the mark cleared', arrange: () => edit(), result: true, toast: savedMessage, backups: 1, needsSave: false },
    { name: 'without changes: saved again, no backup', arrange: () => undefined, result: true, toast: savedMessage, backups: 0, needsSave: false },
    {
      name: 'an edit while the backup is written keeps the mark',
      arrange: () => {
        edit()
        persistence.control.duringBackup = () => edit('Endnu nyere')
      },
      result: false,
      toast: newChangesMessage,
      backups: 1,
      needsSave: true,
    },
    {
      name: 'a failed backup shows the failure',
      arrange: () => {
        edit()
        persistence.control.backupError = 'backup folder is read-only'
      },
      result: false,
      toast: saveFailedPrefix + 'backup folder is read-only',
      backups: 0,
      needsSave: true,
    },
    {
      name: 'a failed save shows the failure',
      arrange: () => {
        edit()
        persistence.control.autoSave = false
        queueMicrotask(() => persistence.saves.at(-1)!.reject(new Error('disk full')))
      },
      result: false,
      toast: saveFailedPrefix + 'Error: disk full',
      backups: 0,
      needsSave: true,
    },
  ]

  it.each(cases)('$name', async ({ arrange, result, toast, backups, needsSave }) => {
    arrange()
    expect(await flow.saveNow()).toBe(result)
    expect(state().toast).toBe(toast)
    expect(persistence.control.backups).toBe(backups)
    expect(state().needsSave).toBe(needsSave)
    expect(busy).toEqual([true, false])
    expect(flow.saveInFlight).toBe(false)
  })

  it('a second save while one runs resolves false at once and shows nothing', async () => {
    edit()
    persistence.control.autoSave = false
    const first = flow.saveNow()
    await settle()
    expect(flow.saveInFlight).toBe(true)
    expect(await flow.saveNow()).toBe(false)
    expect(state().toast).toBe('')
    for (const save of persistence.saves) save.resolve()
    expect(await first).toBe(true)
    expect(persistence.control.backups).toBe(1)
    expect(busy).toEqual([true, false])
  })
})

describe('closing the window', () => {
  it('without changes: waits for pending saves, then closes and lets the resulting request through', async () => {
    persistence.control.autoSave = false
    quietChange()
    const first = request()
    const answered = flow.onCloseRequest(first)
    expect(first.prevented()).toBe(true)
    await settle()
    expect(platform.closeWindow).not.toHaveBeenCalled()
    persistence.saves.at(-1)!.resolve()
    await answered
    expect(platform.closeWindow).toHaveBeenCalledTimes(1)
    expect(flow.closingAllowed).toBe(true)
    // The close call raises a request of its own, and every later one goes through.
    const raised = request()
    await flow.onCloseRequest(raised)
    expect(raised.prevented()).toBe(false)
    expect(asked).toBe(0)
  })

  it('with changes: asks, and a second request while the question shows asks nothing new of the window', async () => {
    edit()
    const first = request()
    await flow.onCloseRequest(first)
    const second = request()
    await flow.onCloseRequest(second)
    expect([first.prevented(), second.prevented()]).toEqual([true, true])
    expect(asked).toBe(2)
    expect(platform.closeWindow).not.toHaveBeenCalled()
  })

  it('an edit that arrives while pending saves are awaited brings the question instead', async () => {
    persistence.control.autoSave = false
    quietChange()
    const answered = flow.onCloseRequest(request())
    await settle()
    edit()
    for (const save of persistence.saves) save.resolve()
    await answered
    expect(asked).toBe(1)
    expect(platform.closeWindow).not.toHaveBeenCalled()
  })

  it('a failed latest save keeps the window open with the toast, and a later good save lets it close', async () => {
    persistence.control.autoSave = false
    quietChange()
    persistence.saves.at(-1)!.reject('database is locked')
    await flow.onCloseRequest(request())
    expect(state().toast).toBe(closeFailedPrefix + 'database is locked')
    expect(platform.closeWindow).not.toHaveBeenCalled()
    persistence.control.autoSave = true
    seedChange(store, (workspace) => {
      workspace.projects[0].board.viewport = { x: -80, y: 0, zoom: 1 }
    }, false)
    await flow.onCloseRequest(request())
    expect(platform.closeWindow).toHaveBeenCalledTimes(1)
  })

  it('once nothing can be stored, a request asks instead of failing, and only then may the window close without saving', async () => {
    persistence.control.autoSave = false
    quietChange()
    persistence.saves.at(-1)!.reject('database is locked')
    await settle()
    await flow.closeWithoutSaving()
    expect(platform.closeWindow).not.toHaveBeenCalled()

    const lost = cannotSavePrefix + 'the database /data/vestrand.sqlite was deleted or replaced while Vestrand runs'
    seedChange(store, (workspace) => {
      workspace.projects[0].board.viewport = { x: -80, y: 0, zoom: 1 }
    }, false)
    persistence.saves.at(-1)!.reject(lost)
    const first = request()
    await flow.onCloseRequest(first)
    expect(first.prevented()).toBe(true)
    expect([asked, state().toast, state().saveStatus]).toEqual([1, '', 'error'])
    expect(platform.closeWindow).not.toHaveBeenCalled()

    await flow.closeWithoutSaving()
    expect(platform.closeWindow).toHaveBeenCalledTimes(1)
    const raised = request()
    await flow.onCloseRequest(raised)
    expect(raised.prevented()).toBe(false)
  })

  it('a failed close call clears closingAllowed and shows the toast; the next request is held again', async () => {
    platform.closeWindow.mockRejectedValueOnce('window is gone')
    await flow.onCloseRequest(request())
    expect(state().toast).toBe(closeFailedPrefix + 'window is gone')
    expect(flow.closingAllowed).toBe(false)
    const next = request()
    await flow.onCloseRequest(next)
    expect(next.prevented()).toBe(true)
    expect(platform.closeWindow).toHaveBeenCalledTimes(2)
  })

  it('an exception inside the listener ends as the toast', async () => {
    persistence.module.waitForSaves.mockImplementationOnce(() => {
      throw new Error('no saves to wait for')
    })
    const event = request()
    await flow.onCloseRequest(event)
    expect(event.prevented()).toBe(true)
    expect(state().toast).toBe(closeFailedPrefix + 'Error: no saves to wait for')
  })

  it('"Gem og luk" closes only after a checkpoint that left nothing unsaved', async () => {
    edit()
    persistence.control.duringBackup = () => edit('Midt i')
    await flow.saveAndClose()
    expect(platform.closeWindow).not.toHaveBeenCalled()
    expect(state().toast).toBe(newChangesMessage)
    persistence.control.duringBackup = null
    await flow.saveAndClose()
    expect(platform.closeWindow).toHaveBeenCalledTimes(1)
    expect(persistence.control.backups).toBe(2)
  })

  it('"Gem og luk" whose close call fails shows the toast', async () => {
    edit()
    platform.closeWindow.mockRejectedValueOnce('refused')
    await flow.saveAndClose()
    expect(state().toast).toBe(closeFailedPrefix + 'refused')
    expect(flow.closingAllowed).toBe(false)
  })
})

describe('once the host says nothing can be stored, with nothing unsaved', () => {
  it.each<[string, () => Promise<unknown>]>([
    ['a close request (Ctrl+Q, the window’s own button)', () => flow.onCloseRequest(request())],
    ['"Gem og luk"', () => flow.saveAndClose()],
    ['"Gem" (Ctrl+S)', () => flow.saveNow()],
  ])('%s opens the question instead of saving or closing', async (_, ask) => {
    lose()
    await ask()
    expect([asked, state().toast, state().needsSave]).toEqual([1, '', false])
    expect(platform.closeWindow).not.toHaveBeenCalled()
    expect([persistence.saves.length, persistence.control.backups]).toEqual([0, 0])
  })

  it('heard between the page’s close call and the request it raises, it asks; "Luk uden at gemme" then closes', async () => {
    await flow.onCloseRequest(request())
    expect(platform.closeWindow).toHaveBeenCalledTimes(1)
    // The host finds the loss at the close request and says so just before the request.
    lose()
    const raised = request()
    await flow.onCloseRequest(raised)
    expect(raised.prevented()).toBe(true)
    expect(asked).toBe(1)

    await flow.closeWithoutSaving()
    expect(platform.closeWindow).toHaveBeenCalledTimes(2)
    // It says so again at every close request; this one closes all the same.
    lose()
    const last = request()
    await flow.onCloseRequest(last)
    expect(last.prevented()).toBe(false)
    expect(asked).toBe(1)
  })
})

describe('the system’s request to end (a log-out, a shut-down, Ctrl+C)', () => {
  afterEach(() => document.body.replaceChildren())

  /** A title field with letters typed at its end and no Enter: leaving it commits them, as the kit's fields do. */
  function typedTitle(title: string) {
    const field = document.createElement('input')
    field.addEventListener('blur', () => edit(title))
    document.body.append(field)
    field.focus()
  }

  const lostText = cannotSavePrefix + 'the database /data/vestrand.sqlite was deleted or replaced while Vestrand runs'
  it.each<{ name: string; before: () => void; outcome: (save: FakeSave) => void }>([
    { name: 'the field’s save is stored', before: () => undefined, outcome: (save) => save.resolve() },
    { name: 'with edits since the last backup, which a close would ask about', before: () => edit('Før'), outcome: (save) => save.resolve() },
    { name: 'the field’s save fails on another program’s write lock', before: () => undefined, outcome: (save) => save.reject('database is locked') },
    { name: 'once nothing can be stored', before: () => lose(), outcome: (save) => save.reject(lostText) },
  ])('$name: the typed title is committed and its save finishes, then the window goes without a question', async ({ before, outcome }) => {
    before()
    persistence.control.autoSave = false
    for (const save of persistence.saves) save.resolve()
    typedTitle('Plan med bogstaver')
    const ended = flow.onEndRequest()
    await settle()
    const save = persistence.saves.at(-1)!
    expect(JSON.parse(save.text).projects[0].name).toBe('Plan med bogstaver')
    expect(platform.destroyWindow).not.toHaveBeenCalled()
    outcome(save)
    await ended
    expect(platform.destroyWindow).toHaveBeenCalledTimes(1)
    expect([asked, state().toast, platform.closeWindow.mock.calls.length]).toEqual([0, '', 0])
  })

  it('waits for every save queued before the request, not only the field’s', async () => {
    persistence.control.autoSave = false
    quietChange()
    typedTitle('Plan med bogstaver')
    const ended = flow.onEndRequest()
    await settle()
    expect(persistence.saves).toHaveLength(2)
    persistence.saves[1].resolve()
    await settle()
    expect(platform.destroyWindow).not.toHaveBeenCalled()
    persistence.saves[0].resolve()
    await ended
    expect(platform.destroyWindow).toHaveBeenCalledTimes(1)
  })
})

describe('listenForClose', () => {
  it('removes a registration that completes after the stop, and stops a live one', async () => {
    const unlisten = vi.fn(async () => undefined)
    let complete!: (stop: () => Promise<void>) => void
    const platform = { onCloseRequested: vi.fn(() => new Promise<() => Promise<void>>((resolve) => (complete = resolve))) }
    const stopEarly = listenForClose(platform, async () => undefined)
    stopEarly()
    complete(unlisten)
    await settle()
    expect(unlisten).toHaveBeenCalledTimes(1)

    const stopLater = listenForClose(platform, async () => undefined)
    complete(unlisten)
    await settle()
    expect(unlisten).toHaveBeenCalledTimes(1)
    stopLater()
    stopLater()
    expect(unlisten).toHaveBeenCalledTimes(2)
  })
})
