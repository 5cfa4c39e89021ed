// Opens the process board on a 1,000-card project in headless Chromium and prints the first render time and
// the frame times of a scripted 2 s pan (one wheel event per frame). Goals: first render under 1 s, median
// pan frame under 20 ms. Run: npx vitest bench --run bench/board-render.bench.ts (read the last lines starting "board:").
import { bench, describe } from 'vitest'
import { build } from 'vite'
import { createServer, type Server } from 'node:http'
import { mkdir, mkdtemp, readFile, rm, stat } from 'node:fs/promises'
import { extname, join, normalize, sep } from 'node:path'
import { fileURLToPath } from 'node:url'
import { chromium } from 'playwright-core'

const CARDS = 1000
const ROUNDS = 3
const PAN_MS = 2000
const repo = fileURLToPath(new URL('../', import.meta.url))
const types: Record<string, string> = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2' }

async function serveFolder(dir: string): Promise<Server> {
  const server = createServer(async (req, res) => {
    const path = new URL(req.url ?? '/', 'http://127.0.0.1').pathname.replace(/^\/harness/, '') || '/'
    let file = join(dir, normalize(decodeURIComponent(path)))
    if (file !== dir && !file.startsWith(dir + sep)) return void res.writeHead(404).end()
    if ((await stat(file).catch(() => null))?.isDirectory()) file = join(file, 'index.html')
    const body = await readFile(file).catch(() => null)
    if (!body) return void res.writeHead(404).end()
    res.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' }).end(body)
  })
  await new Promise<void>((done) => server.listen(0, '127.0.0.1', done))
  return server
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b)
  const mid = sorted.length >> 1
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2
}

function percentile(values: number[], p: number): number {
  const sorted = [...values].sort((a, b) => a - b)
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))]
}

// Vitest runs with NODE_ENV "test", which would bundle React's slower development build.
process.env.NODE_ENV = 'production'
await mkdir(join(repo, 'build'), { recursive: true })
const outDir = await mkdtemp(join(repo, 'build', 'bench-board-'))
await build({ configFile: join(repo, 'vite.harness.config.ts'), logLevel: 'warn', build: { outDir, emptyOutDir: true } })
const server = await serveFolder(outDir)
const address = server.address()
const port = typeof address === 'object' && address ? address.port : 0
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] })

const firstRenders: number[] = []
const loads: number[] = []
const frames: number[] = []
let shownCards = 0

async function round(): Promise<void> {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } })
  const page = await context.newPage()
  await page.goto(`http://127.0.0.1:${port}/harness/?page=board&seed=many&cards=${CARDS}&zoom=0.25`)
  // The first frame painted after the cards are in the page.
  const times = await page.evaluate(
    () =>
      new Promise<{ render: number; load: number }>((done) => {
        const check = () => {
          const start = performance.getEntriesByName('board-render-start')[0]
          if (start && document.querySelector('.react-flow__node-task')) {
            requestAnimationFrame(() => {
              const now = performance.now()
              done({ render: now - start.startTime, load: now })
            })
          } else requestAnimationFrame(check)
        }
        check()
      }),
  )
  firstRenders.push(times.render)
  loads.push(times.load)
  shownCards = await page.locator('.react-flow__node-task').count()
  await page.waitForTimeout(500)
  const deltas = await page.evaluate(
    (duration) =>
      new Promise<number[]>((done) => {
        const pane = document.querySelector('.react-flow__pane')!
        const box = pane.getBoundingClientRect()
        const out: number[] = []
        let last = 0
        let begin = 0
        const frame = (time: number) => {
          if (begin === 0) begin = time
          else out.push(time - last)
          last = time
          if (time - begin >= duration) return done(out)
          pane.dispatchEvent(
            new WheelEvent('wheel', { deltaX: 14, deltaY: 6, bubbles: true, cancelable: true, clientX: box.left + 300, clientY: box.top + 300 }),
          )
          requestAnimationFrame(frame)
        }
        requestAnimationFrame(frame)
      }),
    PAN_MS,
  )
  frames.push(...deltas)
  await context.close()
  // Printed after every round; the last lines hold the figures over all rounds.
  process.stdout.write(
    `board: first render ${median(firstRenders).toFixed(0)} ms median over ${firstRenders.length} rounds (navigation to first cards ${median(loads).toFixed(0)} ms)\n` +
      `board: pan frames ${median(frames).toFixed(1)} ms median, ${percentile(frames, 95).toFixed(1)} ms p95 over ${frames.length} frames, ${shownCards} cards drawn\n`,
  )
  if (firstRenders.length === ROUNDS) await cleanUp()
}

// After the last round; the bench runner does not run suite hooks.
async function cleanUp(): Promise<void> {
  await browser.close()
  await new Promise<void>((done) => server.close(() => done()))
  await rm(outDir, { recursive: true, force: true })
}

describe(`process board with ${CARDS} cards`, () => {
  bench('first render and a 2 s pan', round, { iterations: ROUNDS, time: 0, warmupIterations: 0, warmupTime: 0 })
})
