import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest'
import { createDefaultWorkspace } from '../model/factories'
import type { Bridge } from './platform'
import { baseNotHeld } from './storage'
import { applyChange, sentTexts, type SentChange } from './testing/text-changes'
import type { BridgeCall } from './testing/fake-bridge'

// The store and its persistence client over a desktop bridge, installed before they are imported.
const host = vi.hoisted(() => {
  const route = { invoke: (_command: string, _args: Record<string, unknown>): Promise<unknown> => Promise.resolve(null) }
  const bridge: Bridge = { desktop: true, invoke: (command, args = {}) => route.invoke(command, args) }
  ;(globalThis as { __VESTRAND__?: Bridge }).__VESTRAND__ = bridge
  return route
})

const { createAppStore } = await import('./store')

const busyTimeout = 5000
const lockedMessage = 'database is locked'

/**
 * A host whose database another program may hold locked: a save waits for the lock as long as the busy timeout
 * lets it and then fails; it keeps the text of its last stored save and applies changes to it. A write that gets the
 * lock takes `writeMs`, as a large workspace does.
 */
function lockableHost(stored: string, writeMs = 0) {
  const calls: BridgeCall[] = []
  let held: { serial: string; text: string } | null = null
  let lockedUntil = 0
  let inFlight = 0
  let mostInFlight = 0
  host.invoke = async (command, args) => {
    calls.push({ command, args, resolve: () => undefined, reject: () => undefined })
    if (command === 'load_workspace') return stored
    if (command !== 'save_workspace') throw new Error(`unexpected ${command}`)
    inFlight += 1
    mostInFlight = Math.max(mostInFlight, inFlight)
    try {
      let text: string
      if (typeof args.data === 'string') {
        text = args.data
      } else {
        const change = args.change as SentChange
        if (held === null || change.base !== held.serial) throw baseNotHeld
        text = applyChange(held.text, change)
      }
      const started = Date.now()
      const waited = Math.min(Math.max(lockedUntil - started, 0), busyTimeout)
      if (waited > 0) await new Promise((resolve) => setTimeout(resolve, waited))
      if (Date.now() < lockedUntil) throw lockedMessage
      if (writeMs > 0) await new Promise((resolve) => setTimeout(resolve, writeMs))
      held = { serial: String(args.serial), text }
      return null
    } finally {
      inFlight -= 1
    }
  }
  return {
    calls,
    lockFor: (ms: number) => void (lockedUntil = Date.now() + ms),
    storedText: () => held?.text,
    mostInFlight: () => mostInFlight,
  }
}

/** Every status the store shows, each beside whether the row then held the workspace the store holds. */
function statusesSeen(store: ReturnType<typeof createAppStore>, database: ReturnType<typeof lockableHost>) {
  const seen: { status: string; stored: boolean }[] = []
  store.subscribe(({ saveStatus, workspace }) => {
    seen.push({ status: saveStatus, stored: workspace !== null && database.storedText() === JSON.stringify(workspace) })
  })
  return seen
}

beforeEach(() => {
  vi.useFakeTimers({ toFake: ['setTimeout', 'clearTimeout', 'Date'] })
})

afterEach(() => {
  vi.useRealTimers()
})

it('stores the workspace as it is now once a lock held past the busy timeout is gone, one save at a time, every edit sent', async () => {
  const start = createDefaultWorkspace()
  const database = lockableHost(JSON.stringify(start))
  const store = createAppStore()
  await store.getState().ready()
  const rename = (name: string) =>
    store.getState().change((workspace) => {
      workspace.projects[0].name = name
    })

  database.lockFor(16_000)
  rename('E')
  await vi.advanceTimersByTimeAsync(busyTimeout + 100)
  expect(store.getState()).toMatchObject({ saveStatus: 'error', error: lockedMessage })
  rename('Ed')
  rename('Edi')
  await vi.advanceTimersByTimeAsync(60_000)

  const current = JSON.stringify(store.getState().workspace)
  expect(store.getState()).toMatchObject({ saveStatus: 'saved', error: '' })
  expect(database.storedText()).toBe(current)
  expect(database.mostInFlight()).toBe(1)
  const names = sentTexts(database.calls).map((text) => JSON.parse(text).projects[0].name as string)
  // The save-back after loading, each edit's own save, then the tries by themselves until the lock has gone.
  expect(names.slice(0, 4)).toEqual([start.projects[0].name, 'E', 'Ed', 'Edi'])
  expect(names.slice(4).every((name) => name === 'Edi')).toBe(true)
  expect(names.length).toBeGreaterThan(4)
})

describe('the status tells the truth at every moment', () => {
  const rename = (store: ReturnType<typeof createAppStore>, name: string) =>
    store.getState().change((workspace) => {
      workspace.projects[0].name = name
    })

  it('an edit made during the save-back after loading is not shown as saved until its own save has stored it', async () => {
    const start = createDefaultWorkspace()
    const database = lockableHost(JSON.stringify(start), 2000)
    database.lockFor(3000)
    const store = createAppStore()
    const seen = statusesSeen(store, database)
    let started = false
    void store.getState().ready().then(() => (started = true))
    await vi.waitFor(() => expect(store.getState().workspace).not.toBeNull())
    rename(store, 'Under opstart')
    while (!started) await vi.advanceTimersByTimeAsync(100)
    // The edit's own write takes as long again.
    expect(store.getState().saveStatus).toBe('saving')
    expect(JSON.parse(database.storedText()!).projects[0].name).toBe(start.projects[0].name)

    await vi.advanceTimersByTimeAsync(10_000)
    expect(store.getState()).toMatchObject({ saveStatus: 'saved', error: '' })
    expect(database.storedText()).toBe(JSON.stringify(store.getState().workspace))
    expect(seen.filter(({ status, stored }) => status === 'saved' && !stored)).toEqual([])
  })

  it('shows a failure while edits go on under a held lock and their saves wait in line, and saved once the latest is stored', async () => {
    const database = lockableHost(JSON.stringify(createDefaultWorkspace()))
    const store = createAppStore()
    await store.getState().ready()
    const seen = statusesSeen(store, database)

    const lockMs = 20_000
    database.lockFor(lockMs)
    const lockedAt = Date.now()
    // An edit every 100 ms while the lock is held, as typing does; the first save fails when the busy timeout runs out.
    const whileFailing = new Set<string>()
    for (let edit = 1; Date.now() - lockedAt < lockMs; edit++) {
      rename(store, `Navn ${edit}`)
      await vi.advanceTimersByTimeAsync(100)
      const held = Date.now() - lockedAt
      const { saveStatus, error } = store.getState()
      if (held > busyTimeout + 100 && held < lockMs) whileFailing.add(`${saveStatus}: ${error}`)
    }
    expect(whileFailing).toEqual(new Set([`error: ${lockedMessage}`]))

    await vi.advanceTimersByTimeAsync(60_000)
    expect(store.getState()).toMatchObject({ saveStatus: 'saved', error: '' })
    expect(database.storedText()).toBe(JSON.stringify(store.getState().workspace))
    expect(seen.filter(({ status, stored }) => status === 'saved' && !stored)).toEqual([])
    expect(database.mostInFlight()).toBe(1)
  })
})
