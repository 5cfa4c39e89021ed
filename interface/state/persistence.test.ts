// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import type { Bridge } from './platform'
import { fakeBridge, reason, settle } from './testing/fake-bridge'
import { sentTexts } from './testing/text-changes'

const model = vi.hoisted(() => {
  // Stands in for the model's validation: accepts schemaVersion 1 with a sane retention, drops unknown keys.
  const fakeParse = (value: unknown) => {
    const record = value as { schemaVersion?: unknown; settings?: { backupRetention?: unknown } } | null
    const retention = record?.settings?.backupRetention
    if (record?.schemaVersion !== 1 || typeof retention !== 'number' || retention < 2 || retention > 100) {
      throw new Error('[\n  {\n    "code": "custom"\n  }\n]')
    }
    const { extra: _dropped, ...kept } = record as Record<string, unknown>
    return structuredClone(kept)
  }
  return {
    fakeParse,
    parseWorkspace: vi.fn(fakeParse),
    createDefaultWorkspace: vi.fn(() => ({
      schemaVersion: 1,
      projects: [{ id: 'sample', name: 'Eksempel' }],
      folders: [],
      settings: { backupRetention: 20, extra: 'not normalised' },
    })),
  }
})

vi.mock('../model/schema', async (importOriginal) => ({
  ...(await importOriginal<typeof import('../model/schema')>()),
  parseWorkspace: model.parseWorkspace,
}))
vi.mock('../model/factories', () => ({ createDefaultWorkspace: model.createDefaultWorkspace }))

type Persistence = typeof import('./persistence')
type Workspace = Parameters<Persistence['saveWorkspace']>[0]

function workspace(overrides: { name?: string; retention?: number; extra?: string } = {}): Workspace {
  return {
    schemaVersion: 1,
    projects: [{ id: 'p1', name: overrides.name ?? 'Plan' }],
    folders: [],
    settings: { backupRetention: overrides.retention ?? 20 },
    ...(overrides.extra === undefined ? {} : { extra: overrides.extra }),
  } as unknown as Workspace
}

/** A fresh client, decided for the desktop when a bridge is given and for the browser otherwise. */
async function client(bridge?: Bridge): Promise<Persistence> {
  vi.resetModules()
  if (bridge) vi.stubGlobal('__VESTRAND__', bridge)
  return import('./persistence')
}

function blobBytes(blob: Blob): Promise<Uint8Array> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader()
    reader.onload = () => resolve(new Uint8Array(reader.result as ArrayBuffer))
    reader.onerror = () => reject(reader.error)
    reader.readAsArrayBuffer(blob)
  })
}

beforeEach(() => {
  localStorage.clear()
  model.parseWorkspace.mockImplementation(model.fakeParse)
  model.parseWorkspace.mockClear()
  model.createDefaultWorkspace.mockClear()
})

afterEach(() => {
  vi.unstubAllGlobals()
  vi.useRealTimers()
  vi.restoreAllMocks()
})

describe('back end choice', () => {
  const reply = async (): Promise<unknown> => null
  it.each<[string, object | undefined, boolean]>([
    ['no bridge', undefined, false],
    ['the host bridge', { desktop: true, invoke: reply }, true],
    ['an object without the desktop flag', { invoke: reply }, false],
  ])('%s gives isDesktop %s', async (_label, flag, expected) => {
    vi.resetModules()
    if (flag) vi.stubGlobal('__VESTRAND__', flag)
    const { isDesktop } = await import('./persistence')
    expect(isDesktop).toBe(expected)
  })
})

describe('the chain of saves (desktop)', () => {
  it('sends a save once the frame showing the change has painted, at once where the page is hidden', async () => {
    const host = fakeBridge()
    const persistence = await client(host.bridge)
    void persistence.saveWorkspace(workspace())
    // Promise chains run to their end before any frame can come.
    for (let i = 0; i < 10; i += 1) await Promise.resolve()
    expect(host.commands()).toEqual([])
    await settle()
    expect(host.commands()).toEqual(['save_workspace'])

    const hidden = vi.spyOn(document, 'visibilityState', 'get').mockReturnValue('hidden')
    try {
      void persistence.saveWorkspace(workspace({ name: 'skjult' }))
      host.calls[0].resolve(null)
      await new Promise((resolve) => setTimeout(resolve, 0))
      expect(host.commands()).toEqual(['save_workspace', 'save_workspace'])
    } finally {
      hidden.mockRestore()
    }
  })

  it('sends saves strictly in call order, one at a time, and a failed one blocks nothing', async () => {
    const host = fakeBridge()
    const persistence = await client(host.bridge)
    const outcomes: string[] = []
    const saves = ['a', 'b', 'c'].map((name) =>
      persistence.saveWorkspace(workspace({ name })).then(
        () => outcomes.push(`${name} ok`),
        (error: unknown) => outcomes.push(`${name} ${String(error)}`),
      ),
    )
    await settle()
    expect(host.commands()).toEqual(['save_workspace'])

    host.calls[0].resolve(null)
    await settle()
    expect(host.commands()).toEqual(['save_workspace', 'save_workspace'])

    host.calls[1].reject('disk I/O error')
    await settle()
    expect(sentTexts(host.calls).map((text) => JSON.parse(text).projects[0].name)).toEqual(['a', 'b', 'c'])

    host.calls[2].resolve(null)
    await Promise.all(saves)
    expect(outcomes).toEqual(['a ok', 'b disk I/O error', 'c ok'])
    await expect(persistence.waitForSaves()).resolves.toBeUndefined()
  })

  it('keeps order and gives each caller its own outcome when replies take random times', async () => {
    let seed = 7
    const random = () => ((seed = (seed * 48271) % 2147483647) / 2147483647)
    let inFlight = 0
    let most = 0
    const replies: string[] = []
    const host = fakeBridge()
    const bridge: Bridge = {
      desktop: true,
      invoke(command, args) {
        inFlight += 1
        most = Math.max(most, inFlight)
        const reply = host.bridge.invoke(command, args)
        const call = host.calls.at(-1)!
        const failure = random() < 0.3 ? `fejl ${String(JSON.parse(sentTexts(host.calls).at(-1)!).projects[0].name)}` : ''
        replies.push(failure || 'ok')
        setTimeout(() => {
          inFlight -= 1
          if (failure) call.reject(failure)
          else call.resolve(null)
        }, random() * 5)
        return reply
      },
    }
    const persistence = await client(bridge)
    const names = Array.from({ length: 20 }, (_, index) => `s${index}`)
    const outcomes = await Promise.all(
      names.map((name) =>
        persistence.saveWorkspace(workspace({ name })).then(
          () => 'ok',
          (error: unknown) => String(error),
        ),
      ),
    )
    expect(sentTexts(host.calls).map((text) => JSON.parse(text).projects[0].name)).toEqual(names)
    expect(most).toBe(1)
    expect(replies).toContain('fejl s1')
    expect(outcomes).toEqual(replies)
  })

  it('serialises compactly at the moment of the call, however long the write waits', async () => {
    const host = fakeBridge()
    const persistence = await client(host.bridge)
    const first = persistence.saveWorkspace(workspace())
    const edited = workspace({ name: 'før' })
    const second = persistence.saveWorkspace(edited)
    ;(edited as unknown as { projects: { name: string }[] }).projects[0].name = 'efter'
    await settle()
    host.calls[0].resolve(null)
    await first
    await settle()
    host.calls[1].resolve(null)
    await second
    expect(sentTexts(host.calls)[1]).toBe(JSON.stringify(workspace({ name: 'før' })))
  })

  it.each([
    ['the latest save failed', ['ok', 'fail'], 'rejects'],
    ['an earlier save failed', ['fail', 'ok'], 'fulfils'],
    ['all saves succeeded', ['ok', 'ok'], 'fulfils'],
  ])('waitForSaves when %s %s', async (_label, results, expected) => {
    const host = fakeBridge()
    const persistence = await client(host.bridge)
    const saves = results.map(() => persistence.saveWorkspace(workspace()).catch(() => undefined))
    const waited = persistence.waitForSaves()
    for (const [index, result] of results.entries()) {
      await settle()
      if (result === 'ok') host.calls[index].resolve(null)
      else host.calls[index].reject('Data exceeds 50 MB')
    }
    await Promise.all(saves)
    if (expected === 'rejects') expect(await reason(waited)).toBe('Data exceeds 50 MB')
    else await expect(waited).resolves.toBeUndefined()
  })

  it('waitForSaves covers only saves requested before it', async () => {
    const host = fakeBridge()
    const persistence = await client(host.bridge)
    void persistence.saveWorkspace(workspace())
    const waited = persistence.waitForSaves()
    const later = persistence.saveWorkspace(workspace())
    let done = false
    void waited.then(() => (done = true))
    await settle()
    host.calls[0].resolve(null)
    await settle()
    expect(done).toBe(true)
    host.calls[1].reject('late')
    expect(await reason(later)).toBe('late')
  })

  it('reports a workspace that cannot be serialised as that save failing, in its turn', async () => {
    const host = fakeBridge({ save_workspace: () => null })
    const persistence = await client(host.bridge)
    const cyclic = workspace() as unknown as Record<string, unknown>
    cyclic.self = cyclic
    const failed = persistence.saveWorkspace(cyclic as unknown as Workspace)
    expect(await reason(failed)).toBeInstanceOf(TypeError)
    await expect(persistence.saveWorkspace(workspace())).resolves.toBeUndefined()
    expect(host.commands()).toEqual(['save_workspace'])
  })
})

describe('host errors pass through unchanged', () => {
  it.each([
    ['loadWorkspace', 'load_workspace', (p: Persistence) => p.loadWorkspace()],
    ['createBackup', 'create_backup', (p: Persistence) => p.createBackup()],
    ['listBackups', 'list_backups', (p: Persistence) => p.listBackups()],
    ['readBackup', 'read_backup', (p: Persistence) => p.readBackup('vestrand-1.backup')],
    ['openBackupFolder', 'open_backup_folder', (p: Persistence) => p.openBackupFolder()],
    ['pickFolder', 'dialog_pick_folder', (p: Persistence) => p.pickFolder()],
  ])('%s rejects with the host string itself', async (_label, command, run) => {
    const message = 'Query returned no rows'
    const host = fakeBridge({
      [command]: () => {
        throw message
      },
    })
    const error = await reason(run(await client(host.bridge)))
    expect(error).toBe(message)
    expect(String(error)).toBe(message)
  })
})

describe('loading', () => {
  const sources = {
    desktop: async (text: string | null) => client(fakeBridge({ load_workspace: () => text }).bridge),
    browser: async (text: string | null) => {
      if (text !== null) localStorage.setItem('vestrand-workspace', text)
      return client()
    },
  }

  describe.each(Object.entries(sources))('%s', (_label, source) => {
    it.each([null, ''])('nothing stored (%j) gives the default workspace, not passed through validation', async (text) => {
      const persistence = await source(text)
      const loaded = await persistence.loadWorkspace()
      expect(loaded).toBe(model.createDefaultWorkspace.mock.results[0].value)
      expect(model.parseWorkspace).not.toHaveBeenCalled()
    })

    it('returns the normalised workspace of the stored text', async () => {
      const persistence = await source(JSON.stringify(workspace({ extra: 'dropped' })))
      expect(await persistence.loadWorkspace()).toEqual(workspace())
    })

    it.each([
      ['text that is not JSON', '{"schemaVersion":', 'SyntaxError'],
      ['an invalid workspace', JSON.stringify({ schemaVersion: 2 }), 'Error'],
      ['half a character, even in a key the model drops', JSON.stringify({ ...workspace(), extra: { 'x\udc00': 1 } }), 'StoredTextError'],
    ])('%s rejects with that error and writes nothing', async (_name, text, kind) => {
      const persistence = await source(text)
      const error = await reason(persistence.loadWorkspace())
      // Each client is a fresh module graph, so the error's class is told by its name.
      expect((error as Error).name).toBe(kind)
      if (_label === 'browser') expect(localStorage.getItem('vestrand-workspace')).toBe(text)
      expect(localStorage.getItem('vestrand-backups')).toBeNull()
    })
  })

  it('never writes through the host, even when loading fails', async () => {
    const host = fakeBridge({ load_workspace: () => 'not json' })
    const persistence = await client(host.bridge)
    await reason(persistence.loadWorkspace())
    expect(host.commands()).toEqual(['load_workspace'])
    expect(host.calls[0].args).toEqual({})
  })
})

describe('backups (desktop)', () => {
  it('waits for the saves requested before it, not for later ones, then asks the host', async () => {
    const host = fakeBridge()
    const persistence = await client(host.bridge)
    void persistence.saveWorkspace(workspace())
    const backup = persistence.createBackup()
    const later = persistence.saveWorkspace(workspace())
    await settle()
    expect(host.commands()).toEqual(['save_workspace'])
    host.calls[0].resolve(null)
    await settle()
    expect(host.commands()).toEqual(['save_workspace', 'create_backup', 'save_workspace'])
    // The host answers the later save first; the backup still gets its own answer.
    host.calls[2].resolve(null)
    host.last('create_backup').resolve('vestrand-1760000000000.backup')
    expect(await backup).toBe('vestrand-1760000000000.backup')
    await later
  })

  it('fails with the latest save’s error before asking the host', async () => {
    const host = fakeBridge({
      save_workspace: () => {
        throw 'database is locked'
      },
    })
    const persistence = await client(host.bridge)
    void persistence.saveWorkspace(workspace()).catch(() => undefined)
    expect(await reason(persistence.createBackup())).toBe('database is locked')
    expect(host.commands()).toEqual(['save_workspace'])
  })

  it('lists and reads backups without waiting for pending saves', async () => {
    const list = [{ name: 'vestrand-2.backup', created: 2, size: 140 }]
    const host = fakeBridge({
      list_backups: () => list,
      read_backup: ({ name }) => (name === 'vestrand-2.backup' ? JSON.stringify(workspace({ extra: 'x' })) : ''),
    })
    const persistence = await client(host.bridge)
    void persistence.saveWorkspace(workspace())
    await settle()
    expect(await persistence.listBackups()).toEqual(list)
    expect(await persistence.readBackup('vestrand-2.backup')).toEqual(workspace())
    expect(host.last('read_backup').args).toEqual({ name: 'vestrand-2.backup' })
    const missing = await reason(persistence.readBackup('vestrand-3.backup'))
    expect(String(missing)).toBe('Error: Backup findes ikke')
    // The save is still unanswered.
    expect(host.commands().filter((command) => command === 'save_workspace')).toHaveLength(1)
  })

  it('opens the backup folder through the host and passes its errors on', async () => {
    const host = fakeBridge({ open_backup_folder: () => null })
    const persistence = await client(host.bridge)
    await expect(persistence.openBackupFolder()).resolves.toBeUndefined()
    expect(host.commands()).toEqual(['open_backup_folder'])
  })
})

describe('backups (browser)', () => {
  const stored = (): { name: string; created: number; size: number; data: string }[] =>
    JSON.parse(localStorage.getItem('vestrand-backups') ?? 'null')

  it.each([
    ['absent', null],
    ['empty', ''],
  ])('with the workspace %s it fails with "Ingen gemte data" and stores nothing', async (_label, text) => {
    if (text !== null) localStorage.setItem('vestrand-workspace', text)
    const persistence = await client()
    const error = await reason(persistence.createBackup())
    expect(error).toBeInstanceOf(Error)
    expect(String(error)).toBe('Error: Ingen gemte data')
    expect(localStorage.getItem('vestrand-backups')).toBeNull()
  })

  it('puts the new entry first and keeps backupRetention entries', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(3000)
    const old = [
      { name: 'vestrand-2000.backup', created: 2000, size: 2, data: '{}' },
      { name: 'vestrand-1000.backup', created: 1000, size: 2, data: '{}' },
    ]
    localStorage.setItem('vestrand-backups', JSON.stringify(old))
    const persistence = await client()
    await persistence.saveWorkspace(workspace({ name: 'Æblehave 🍎', retention: 2 }))
    const text = localStorage.getItem('vestrand-workspace')!

    expect(await persistence.createBackup()).toBe('vestrand-3000.backup')
    const list = stored()
    expect(list.map((entry) => entry.name)).toEqual(['vestrand-3000.backup', 'vestrand-2000.backup'])
    expect(Object.keys(list[0])).toEqual(['name', 'created', 'size', 'data'])
    expect(list[0]).toEqual({ name: 'vestrand-3000.backup', created: 3000, size: text.length, data: text })
    // Characters as the page counts them (the emoji is two), not UTF-8 bytes.
    expect(list[0].size).toBeLessThan(new TextEncoder().encode(text).length)
    expect(await persistence.listBackups()).toEqual(list)
  })

  it('backs up the workspace of a save requested just before', async () => {
    localStorage.setItem('vestrand-workspace', JSON.stringify(workspace({ name: 'gammel' })))
    const persistence = await client()
    void persistence.saveWorkspace(workspace({ name: 'ny' }))
    await persistence.createBackup()
    expect(JSON.parse(stored()[0].data).projects[0].name).toBe('ny')
  })

  it('fails without storing anything when the stored workspace does not validate', async () => {
    localStorage.setItem('vestrand-workspace', JSON.stringify({ schemaVersion: 1, settings: { backupRetention: 1 } }))
    const persistence = await client()
    expect(await reason(persistence.createBackup())).toBeInstanceOf(Error)
    expect(localStorage.getItem('vestrand-backups')).toBeNull()
  })

  it('two backups in one millisecond share a name and the newer one is read back', async () => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(5000)
    const persistence = await client()
    await persistence.saveWorkspace(workspace({ name: 'første' }))
    await persistence.createBackup()
    await persistence.saveWorkspace(workspace({ name: 'anden' }))
    await persistence.createBackup()
    expect(stored().map((entry) => entry.name)).toEqual(['vestrand-5000.backup', 'vestrand-5000.backup'])
    const restored = (await persistence.readBackup('vestrand-5000.backup')) as unknown as { projects: { name: string }[] }
    expect(restored.projects[0].name).toBe('anden')
  })

  it.each([
    ['a name not in the list', 'vestrand-9.backup'],
    ['an entry with empty data', 'vestrand-1.backup'],
  ])('readBackup of %s fails with "Backup findes ikke"', async (_label, name) => {
    localStorage.setItem('vestrand-backups', JSON.stringify([{ name: 'vestrand-1.backup', created: 1, size: 0, data: '' }]))
    const persistence = await client()
    const error = await reason(persistence.readBackup(name))
    expect(error).toBeInstanceOf(Error)
    expect(String(error)).toBe('Error: Backup findes ikke')
  })

  it('lists nothing before the first backup', async () => {
    const persistence = await client()
    expect(await persistence.listBackups()).toEqual([])
  })

  it('a full storage keeps the previous workspace, passes the storage error on and the next save runs', async () => {
    const persistence = await client()
    await persistence.saveWorkspace(workspace({ name: 'før' }))
    const quota = new DOMException('The quota has been exceeded.', 'QuotaExceededError')
    const setItem = vi.spyOn(Storage.prototype, 'setItem').mockImplementationOnce(() => {
      throw quota
    })
    expect(await reason(persistence.saveWorkspace(workspace({ name: 'for stor' })))).toBe(quota)
    expect(JSON.parse(localStorage.getItem('vestrand-workspace')!).projects[0].name).toBe('før')
    expect(await reason(persistence.waitForSaves())).toBe(quota)
    await persistence.saveWorkspace(workspace({ name: 'efter' }))
    expect(setItem).toHaveBeenCalledTimes(2)
    expect(JSON.parse(localStorage.getItem('vestrand-workspace')!).projects[0].name).toBe('efter')
  })

  it('has no folder picker and no backup folder', async () => {
    const persistence = await client()
    await expect(persistence.pickFolder()).resolves.toBeNull()
    await expect(persistence.openBackupFolder()).resolves.toBeUndefined()
  })
})

describe('saveFileAs (desktop)', () => {
  it.each([
    ['Plan.vestrand-projekt', 'VESTRAND-PROJEKT', 'vestrand-projekt'],
    ['Plan-PNG-felter.zip', 'ZIP', 'zip'],
    ['Kvartal 1.2026.pdf', 'PDF', 'pdf'],
    ['README', 'README', 'README'],
  ])('%s opens the save dialog with the filter %s', async (fileName, filterName, extension) => {
    const host = fakeBridge({ dialog_save: () => null })
    const persistence = await client(host.bridge)
    await persistence.saveFileAs(fileName, new Uint8Array([1]), 'application/octet-stream')
    expect(host.last('dialog_save').args).toEqual({
      defaultPath: fileName,
      filter: { name: filterName, extensions: [extension] },
    })
  })

  it('writes the bytes as base64 to the chosen path', async () => {
    const bytes = new Uint8Array(70_000).map((_, index) => (index * 7) % 256)
    const host = fakeBridge({ dialog_save: () => '/home/ida/Plan.zip', file_write: () => null })
    const persistence = await client(host.bridge)
    expect(await persistence.saveFileAs('Plan.zip', bytes, 'application/zip')).toBe(true)
    const { args } = host.last('file_write')
    expect(args.path).toBe('/home/ida/Plan.zip')
    expect(typeof args.base64).toBe('string')
    expect(new Uint8Array(Buffer.from(args.base64 as string, 'base64'))).toEqual(bytes)
  })

  it('a cancelled dialog writes nothing and gives false', async () => {
    const host = fakeBridge({ dialog_save: () => null })
    const persistence = await client(host.bridge)
    expect(await persistence.saveFileAs('Plan.vestrand-projekt', new Uint8Array([1]), 'application/json')).toBe(false)
    expect(host.commands()).toEqual(['dialog_save'])
  })

  it('passes a refused write on unchanged', async () => {
    const host = fakeBridge({
      dialog_save: () => '/tmp/Plan.pdf',
      file_write: ({ path }) => {
        throw `forbidden path: ${String(path)}`
      },
    })
    const persistence = await client(host.bridge)
    expect(await reason(persistence.saveFileAs('Plan.pdf', new Uint8Array([1]), 'application/pdf'))).toBe(
      'forbidden path: /tmp/Plan.pdf',
    )
  })

  it('does not wait for pending saves', async () => {
    const host = fakeBridge({ dialog_save: () => null })
    const persistence = await client(host.bridge)
    void persistence.saveWorkspace(workspace())
    await persistence.saveFileAs('Plan.csv', new Uint8Array([1]), 'text/csv;charset=utf-8')
    await settle()
    expect(host.commands().sort()).toEqual(['dialog_save', 'save_workspace'])
  })
})

describe('saveFileAs (browser)', () => {
  it('clicks a detached download link with a copy of the bytes and revokes its URL after 1000 ms', async () => {
    vi.useFakeTimers({ toFake: ['setTimeout'] })
    const blobs: Blob[] = []
    const createObjectURL = vi.fn((blob: Blob) => {
      blobs.push(blob)
      return 'blob:vestrand/1'
    })
    const revokeObjectURL = vi.fn()
    vi.stubGlobal('URL', Object.assign(URL, { createObjectURL, revokeObjectURL }))
    const clicked: HTMLAnchorElement[] = []
    vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(this)
    })
    const persistence = await client()
    const bytes = new Uint8Array([104, 101, 106])

    expect(await persistence.saveFileAs('Plan.csv', bytes, 'text/csv;charset=utf-8')).toBe(true)
    bytes[0] = 0
    expect(clicked).toHaveLength(1)
    expect(clicked[0].download).toBe('Plan.csv')
    expect(clicked[0].href).toBe('blob:vestrand/1')
    expect(clicked[0].isConnected).toBe(false)
    expect(blobs[0].type).toBe('text/csv;charset=utf-8')
    expect(await blobBytes(blobs[0])).toEqual(new Uint8Array([104, 101, 106]))

    vi.advanceTimersByTime(999)
    expect(revokeObjectURL).not.toHaveBeenCalled()
    vi.advanceTimersByTime(1)
    expect(revokeObjectURL).toHaveBeenCalledWith('blob:vestrand/1')
  })
})

describe('folder picker (desktop)', () => {
  it.each([
    ['a chosen folder', '/home/ida/backups', '/home/ida/backups'],
    ['a cancelled picker', null, null],
  ])('%s', async (_label, reply, expected) => {
    const host = fakeBridge({ dialog_pick_folder: () => reply })
    const persistence = await client(host.bridge)
    expect(await persistence.pickFolder()).toBe(expected)
    expect(host.commands()).toEqual(['dialog_pick_folder'])
  })
})

describe('with the real workspace model (browser)', () => {
  async function realModel() {
    const schema = await vi.importActual<typeof import('../model/schema')>('../model/schema')
    const factories = await vi.importActual<typeof import('../model/factories')>('../model/factories')
    model.parseWorkspace.mockImplementation(schema.parseWorkspace as typeof model.fakeParse)
    model.createDefaultWorkspace.mockImplementation(
      factories.createDefaultWorkspace as unknown as typeof model.createDefaultWorkspace,
    )
    return { schema, factories }
  }

  it('a first start stores the default workspace, which loads and backs up again', async () => {
    const { schema } = await realModel()
    const persistence = await client()
    const first = await persistence.loadWorkspace()
    expect(first.projects).toHaveLength(1)
    await persistence.saveWorkspace(first)
    expect(localStorage.getItem('vestrand-workspace')).toBe(JSON.stringify(first))
    expect(await persistence.loadWorkspace()).toEqual(schema.parseWorkspace(first))
    const name = await persistence.createBackup()
    expect(await persistence.readBackup(name)).toEqual(schema.parseWorkspace(first))
  })

  it('keeps as many browser backups as the stored retention asks for', async () => {
    const { factories } = await realModel()
    const persistence = await client()
    const stored = factories.createDefaultWorkspace()
    stored.settings.backupRetention = 3
    await persistence.saveWorkspace(stored)
    for (let round = 0; round < 5; round += 1) await persistence.createBackup()
    expect(await persistence.listBackups()).toHaveLength(3)
  })

  it('a stored workspace or a backup with half a character rejects with the issue list pointing at it', async () => {
    const { factories } = await realModel()
    const stored = factories.createDefaultWorkspace()
    stored.projects[0].tasks[2].title = 'Opgave \ud800'
    const text = JSON.stringify(stored)
    localStorage.setItem('vestrand-workspace', text)
    localStorage.setItem('vestrand-backups', JSON.stringify([{ name: 'vestrand-1.backup', created: 1, size: text.length, data: text }]))
    const persistence = await client()
    for (const reading of [persistence.loadWorkspace(), persistence.readBackup('vestrand-1.backup')]) {
      expect(JSON.parse(String(await reason(reading)))).toEqual([
        { code: 'custom', path: ['projects', 0, 'tasks', 2, 'title'], message: 'Teksten indeholder et halvt tegn' },
      ])
    }
    expect(localStorage.getItem('vestrand-workspace')).toBe(text)
  })

  it('an invalid stored workspace rejects with the validation error, whose text is the issue list', async () => {
    await realModel()
    localStorage.setItem('vestrand-workspace', JSON.stringify({ schemaVersion: 2, projects: [], folders: [], settings: {} }))
    const persistence = await client()
    const error = await reason(persistence.loadWorkspace())
    expect(JSON.parse(String(error))[0]).toMatchObject({ path: ['schemaVersion'] })
    expect(localStorage.getItem('vestrand-workspace')).toContain('"schemaVersion":2')
  })
})
