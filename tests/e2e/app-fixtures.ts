/**
 * Helpers for browser tests of the real interface (dist/): stored workspaces, a stand-in desktop
 * host and downloads. Used with `useBrowser` and `openApp` from ./support/browser; the page clock is ./support/clock.
 */
import type { Download, Page } from 'playwright-core'
import { createDefaultWorkspace } from '../../interface/model/factories'
import type { Settings, Workspace } from '../../interface/model/schema'
import type { HostStart } from '../../interface/state/platform'
import { basicProject, emptyProject, fixtureStart, fixtureTask, fixtureWorkspace } from '../harness/pages/board-fixtures'
import { baseUrl } from './support/browser'

export const workspaceKey = 'vestrand-workspace'

/** A default workspace (sample project included) with the given settings. */
export function workspaceFixture(settings: Partial<Settings> = {}): Workspace {
  const workspace = createDefaultWorkspace()
  return { ...workspace, settings: { ...workspace.settings, ...settings } }
}

/** Puts `stored` (a workspace, or raw text) under the workspace key before the first page load only. */
export async function seedStorage(page: Page, stored: Workspace | string): Promise<void> {
  const text = typeof stored === 'string' ? stored : JSON.stringify(stored)
  await page.addInitScript(
    ({ key, value }) => {
      // Only the first load of this tab is seeded; reloads see what the app wrote.
      if (sessionStorage.getItem('vestrand-test-seeded')) return
      sessionStorage.setItem('vestrand-test-seeded', '1')
      localStorage.setItem(key, value)
    },
    { key: workspaceKey, value: text },
  )
}

/**
 * Puts `stored` under the workspace key for the next page load, written from a page of the test site: the
 * file's shared page takes no init script, which would stay for its life.
 */
export async function storeWorkspace(page: Page, stored: Workspace | string): Promise<void> {
  const text = typeof stored === 'string' ? stored : JSON.stringify(stored)
  // Any address of the test site gives a document with the site's storage; a missing one runs no script.
  await page.goto(`${baseUrl()}/no-page`)
  await page.evaluate(({ key, value }) => localStorage.setItem(key, value), { key: workspaceKey, value: text })
}

export function storedText(page: Page): Promise<string | null> {
  return page.evaluate((key) => localStorage.getItem(key), workspaceKey)
}

export async function storedWorkspace(page: Page): Promise<Workspace | null> {
  const text = await storedText(page)
  return text === null ? null : (JSON.parse(text) as Workspace)
}

/** Waits until the workspace is in the store: the root then carries the task palette. */
export async function waitForWorkspace(page: Page): Promise<void> {
  await page.waitForFunction(() => document.documentElement.dataset.taskPalette !== undefined)
}

/** Waits until the display font has settled, as the start-up wait does. */
export async function waitForDisplayFont(page: Page): Promise<void> {
  await page.evaluate(() => document.fonts.load('500 16px "Cal Sans"').then(() => undefined))
}

export interface HostCall {
  command: string
  args: Record<string, unknown>
}

export interface FakeHostOptions {
  /** The stored workspace text; null means nothing stored. */
  stored?: string | null
  /** Commands whose replies wait for `settleHostCall`. */
  held?: string[]
  /** What the folder picker answers (`window.__fakeHost.pickedFolder`, changeable later); null is a cancel. */
  pickedFolder?: string | null
  /** What the save dialog answers (`window.__fakeHost.savePath`, changeable later); null is a cancel. */
  savePath?: string | null
  /** What the host hands the page before its scripts run (the bridge's `start`). */
  start?: HostStart
}

/** What the stand-in host keeps in `window.__fakeHost`. */
export interface FakeHostState {
  stored: string | null
  calls: HostCall[]
  backups: number
  /** The page listens for close requests (`window_close_listen`). */
  listening: boolean
  destroyed: boolean
}

/**
 * Stands in for the desktop host's bridge before the page loads: the interface then runs as it does
 * inside the host. The workspace lives in `window.__fakeHost.stored`; every call is recorded, and a
 * held command waits until the test settles it. As the host does, a close request goes to a listening
 * page as the event `vestrand:close-requested` (else the window goes at once), `window_close` raises
 * one, and `window_destroy` ends the window. A held command fails when the test settles it with an error.
 */
export async function fakeDesktopHost(page: Page, options: FakeHostOptions = {}): Promise<void> {
  await page.addInitScript(({ stored, held, pickedFolder, savePath, start }) => {
    type Pending = { command: string; resolve: (value: unknown) => void; reject: (reason: unknown) => void }
    const host = {
      stored: stored as string | null,
      held: null as { serial: string; text: string } | null,
      pickedFolder: pickedFolder as string | null,
      savePath: savePath as string | null,
      calls: [] as { command: string; args: Record<string, unknown> }[],
      pending: [] as Pending[],
      // Commands that fail at once with the host's error text, held or not.
      refused: {} as Record<string, string>,
      backups: 0,
      listening: false,
      destroyed: false,
      requestClose() {
        if (host.listening) window.dispatchEvent(new Event('vestrand:close-requested'))
        else host.destroyed = true
      },
    }
    const answer = (command: string, args: Record<string, unknown>): unknown => {
      switch (command) {
        case 'load_workspace':
          return host.stored
        case 'save_workspace': {
          // As the host does: a change applies to the text of the last save that succeeded, in UTF-8 bytes.
          let text = String(args.data)
          const change = args.change as { base: string; from: number; to: number; size: number; text: string } | undefined
          if (change) {
            if (host.held === null || change.base !== host.held.serial) throw 'base text not held'
            const encoder = new TextEncoder()
            const base = encoder.encode(host.held.text)
            const inserted = encoder.encode(change.text)
            const bytes = new Uint8Array(change.from + inserted.length + base.length - change.to)
            bytes.set(base.subarray(0, change.from))
            bytes.set(inserted, change.from)
            bytes.set(base.subarray(change.to), change.from + inserted.length)
            if (bytes.length !== change.size) throw 'size mismatch'
            text = new TextDecoder('utf-8', { fatal: true }).decode(bytes)
          }
          host.held = { serial: String(args.serial), text }
          host.stored = text
          return null
        }
        case 'create_backup':
          host.backups += 1
          return `vestrand-${host.backups}.backup`
        case 'window_close_listen':
          host.listening = true
          return null
        case 'window_close_unlisten':
          host.listening = false
          return null
        case 'window_close':
          // The host answers first and raises the request from its event loop.
          setTimeout(() => host.requestClose(), 0)
          return null
        case 'window_destroy':
          host.destroyed = true
          return null
        case 'dialog_pick_folder':
          return host.pickedFolder
        case 'dialog_save':
          return host.savePath
        default:
          return null
      }
    }
    ;(window as unknown as { __fakeHost: typeof host }).__fakeHost = host
    ;(window as unknown as { __VESTRAND__: unknown }).__VESTRAND__ = {
      desktop: true,
      start,
      invoke(command: string, args: Record<string, unknown> = {}) {
        host.calls.push({ command, args })
        if (command in host.refused) return Promise.reject(host.refused[command])
        const reply = () => {
          try {
            return Promise.resolve(answer(command, args))
          } catch (error) {
            return Promise.reject(error)
          }
        }
        if (!held.includes(command)) return reply()
        return new Promise((resolve, reject) => {
          host.pending.push({ command, resolve: () => resolve(reply()), reject })
        })
      },
    }
  }, { stored: options.stored ?? null, held: options.held ?? [], pickedFolder: options.pickedFolder ?? null, savePath: options.savePath ?? null, start: options.start ?? {} })
}

/** The stand-in host's state, without its pending calls. */
export function hostState(page: Page): Promise<FakeHostState> {
  return page.evaluate(() => {
    const { stored, calls, backups, listening, destroyed } = (window as unknown as { __fakeHost: FakeHostState }).__fakeHost
    return { stored, calls, backups, listening, destroyed }
  })
}

/** The window manager's close request, as the close button of the title bar sends it. */
export function requestClose(page: Page): Promise<void> {
  return page.evaluate(() => (window as unknown as { __fakeHost: { requestClose(): void } }).__fakeHost.requestClose())
}

export function hostCalls(page: Page, command?: string): Promise<HostCall[]> {
  return page.evaluate(
    (name) => {
      const calls = (window as unknown as { __fakeHost: { calls: HostCall[] } }).__fakeHost.calls
      return calls.filter((call) => name === undefined || call.command === name)
    },
    command,
  )
}

/** Settles the oldest held call of `command`: fulfils it, or rejects it with the host's error text. */
export async function settleHostCall(page: Page, command: string, error?: string): Promise<void> {
  await page.waitForFunction(
    (name) => (window as unknown as { __fakeHost: { pending: { command: string }[] } }).__fakeHost.pending.some((call) => call.command === name),
    command,
  )
  await page.evaluate(
    ({ name, error }) => {
      const pending = (window as unknown as {
        __fakeHost: { pending: { command: string; resolve: () => void; reject: (reason: unknown) => void }[] }
      }).__fakeHost.pending
      const at = pending.findIndex((call) => call.command === name)
      const [call] = pending.splice(at, 1)
      if (error === undefined) call.resolve()
      else call.reject(error)
    },
    { name: command, error },
  )
}

/**
 * From now on every call of `command` fails at once with the host's error text, held or not (as saves do while the
 * disk stays full); null answers it again. Calls already held wait as before.
 */
export async function refuseHostCalls(page: Page, command: string, error: string | null): Promise<void> {
  await page.evaluate(
    ({ name, error }) => {
      const refused = (window as unknown as { __fakeHost: { refused: Record<string, string> } }).__fakeHost.refused
      if (error === null) delete refused[name]
      else refused[name] = error
    },
    { name: command, error },
  )
}

/** Runs `action` and returns the download it starts, with its suggested name, bytes and text. */
export async function captureDownload(
  page: Page,
  action: () => Promise<unknown>,
): Promise<{ name: string; text: string; bytes: Buffer; download: Download }> {
  const [download] = await Promise.all([page.waitForEvent('download'), action()])
  const stream = await download.createReadStream()
  const chunks: Buffer[] = []
  for await (const chunk of stream) chunks.push(chunk as Buffer)
  const bytes = Buffer.concat(chunks)
  return { name: download.suggestedFilename(), text: bytes.toString('utf8'), bytes, download }
}

/**
 * The basic board project filed in a folder beside a second project, with a stack of three cards on its first day
 * and its tasks stored in the reverse of their reading order; onboarded, animations off, with the given settings.
 */
export function folderStackWorkspace(settings: Partial<Settings> = {}): Workspace {
  const project = basicProject()
  project.folderId = 'f-clients'
  project.board.stackCards = true
  const stacked = (['Første', 'Anden', 'Tredje'] as const).map((word, i) =>
    fixtureTask(project, `s${i + 1}`, 'ph-c', fixtureStart, { title: `${word} i stakken`, deadline: fixtureStart, stackOrder: i, y: 24 + i * 40 }),
  )
  project.tasks = [...project.tasks, ...stacked].reverse()
  const neighbour = { ...emptyProject(), id: 'p-neighbour', name: 'Nabo-projekt', folderId: 'f-clients' }
  const workspace = fixtureWorkspace(project)
  workspace.projects.push(neighbour)
  workspace.folders = [{ id: 'f-clients', name: 'Kunder', color: '#6388bc' }]
  workspace.settings = { ...workspace.settings, animations: false, ...settings }
  return workspace
}
