import { afterEach, beforeEach, expect, it, vi } from 'vitest'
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
 * lets it and then fails; it keeps the text of its last stored save and applies changes to it.
 */
function lockableHost(stored: string) {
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
