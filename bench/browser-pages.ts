// Shared by the browser benchmarks: the harness (and the app) built into fresh folders under build/ and served
// on 127.0.0.1, and the figures' statistics.
import { build } from 'vite'
import type { Browser, Page } from 'playwright-core'
import { createServer } from 'node:http'
import { mkdir, mkdtemp, readFile, rm, stat } from 'node:fs/promises'
import { extname, join, normalize, sep } from 'node:path'
import { fileURLToPath } from 'node:url'

const repo = fileURLToPath(new URL('../', import.meta.url))
const types: Record<string, string> = {
  '.html': 'text/html',
  '.js': 'text/javascript',
  '.css': 'text/css',
  '.woff2': 'font/woff2',
  '.png': 'image/png',
  '.svg': 'image/svg+xml',
}

export function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b)
  const mid = sorted.length >> 1
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2
}

export function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))]
}

/** Runs `round` once per bench iteration and `close` after the last; the bench runner does not run suite hooks. */
export function inRounds(count: number, round: () => Promise<void>, close: () => Promise<void>): () => Promise<void> {
  let done = 0
  return async () => {
    await round()
    if (++done === count) await close()
  }
}

/** Before the page loads: a stand-in of the desktop host's bridge that holds the workspace text, as the program does. */
export async function holdWorkspaceInBridge(page: Page, text: string): Promise<void> {
  await page.addInitScript((stored) => {
    let data = stored
    let serial = ''
    const encoder = new TextEncoder()
    ;(window as unknown as { __VESTRAND__: unknown }).__VESTRAND__ = {
      desktop: true,
      invoke: async (command: string, args: Record<string, unknown> = {}) => {
        if (command === 'load_workspace') return data
        if (command !== 'save_workspace') return null
        // A change applies to the UTF-8 bytes of the last save's text, as the program applies it.
        const change = args.change as { base: string; from: number; to: number; text: string } | undefined
        if (change && change.base !== serial) throw 'base text not held'
        if (change) {
          const base = encoder.encode(data)
          const inserted = encoder.encode(change.text)
          const bytes = new Uint8Array(change.from + inserted.length + base.length - change.to)
          bytes.set(base.subarray(0, change.from))
          bytes.set(inserted, change.from)
          bytes.set(base.subarray(change.to), change.from + inserted.length)
          data = new TextDecoder().decode(bytes)
        } else {
          data = String(args.data)
        }
        serial = String(args.serial)
        return null
      },
    }
  }, text)
}

export interface ServedPages {
  origin: string
  close(): Promise<void>
}

/** Builds the harness, and the app when asked, and serves them: /harness/ the harness build, everything else the app build. */
export async function serveBuilds({ app }: { app: boolean }): Promise<ServedPages> {
  await mkdir(join(repo, 'build'), { recursive: true })
  const harnessDir = await mkdtemp(join(repo, 'build', 'bench-harness-'))
  const appDir = app ? await mkdtemp(join(repo, 'build', 'bench-app-')) : harnessDir
  await build({ configFile: join(repo, 'vite.harness.config.ts'), logLevel: 'warn', build: { outDir: harnessDir, emptyOutDir: true } })
  if (app) await build({ configFile: join(repo, 'vite.config.ts'), logLevel: 'warn', build: { outDir: appDir, emptyOutDir: true } })
  const server = createServer(async (req, res) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1').pathname
    const [dir, path] = url.startsWith('/harness/') ? [harnessDir, url.slice('/harness'.length)] : [appDir, url]
    let file = join(dir, normalize(decodeURIComponent(path)))
    if (file !== dir && !file.startsWith(dir + sep)) return void res.writeHead(404).end()
    if ((await stat(file).catch(() => null))?.isDirectory()) file = join(file, 'index.html')
    const body = await readFile(file).catch(() => null)
    if (!body) return void res.writeHead(404).end()
    res.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' }).end(body)
  })
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done))
  const address = server.address()
  return {
    origin: `http://127.0.0.1:${typeof address === 'object' && address ? address.port : 0}`,
    async close() {
      await new Promise<void>((done) => server.close(() => done()))
      await rm(harnessDir, { recursive: true, force: true })
      if (app) await rm(appDir, { recursive: true, force: true })
    },
  }
}

interface TraceEvent {
  name: string
  ph: string
  pid: number
  tid: number
  ts: number
  dur?: number
  tdur?: number
}

// The machine is shared: besides wall times, the page's main-thread CPU time (from a trace) shows the work itself.
export async function traced<T>(browser: Browser, page: Page, run: () => Promise<T>): Promise<{ result: T; events: TraceEvent[] }> {
  await browser.startTracing(page, { categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline', 'toplevel', 'blink.user_timing'] })
  const result = await run()
  const events = (JSON.parse((await browser.stopTracing()).toString()) as { traceEvents: TraceEvent[] }).traceEvents
  return { result, events }
}

/** CPU ms of the main-thread tasks that overlap each interval between consecutive marks named in `marks`. */
export function cpuBetween(events: TraceEvent[], marks: string[]): number[] {
  const points = events.filter((event) => marks.includes(event.name)).sort((a, b) => a.ts - b.ts)
  if (points.length < 2) return []
  const { pid, tid } = points[0]
  const tasks = events.filter((event) => event.pid === pid && event.tid === tid && event.ph === 'X' && event.name === 'RunTask')
  const out: number[] = []
  for (let i = 1; i < points.length; i++) {
    const [from, to] = [points[i - 1].ts, points[i].ts]
    const inside = tasks.filter((task) => task.ts < to && task.ts + (task.dur ?? 0) > from)
    out.push(inside.reduce((sum, task) => sum + (task.tdur ?? 0), 0) / 1000)
  }
  return out
}
