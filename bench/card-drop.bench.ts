// Times a card drop and its undo in the real app (dist/ built here) over a 100 × 100 workspace, in headless
// Chromium: from the pointer's release (or the Ctrl+Z key-down) to the next painted frame. Twice: saving to a
// local storage stand-in held in memory (8 M characters pass the browser's real quota) and through a stand-in of
// the desktop host's bridge, which is the desktop build's save path. Goals: drop and undo under 60 ms median.
// Run: npx vitest bench --run bench/card-drop.bench.ts (read the last lines starting "drop:").
import { bench, describe } from 'vitest'
import { chromium, type Page } from 'playwright-core'
import { holdWorkspaceInBridge, inRounds, median, percentile, serveBuilds } from './browser-pages'
import { grip } from '../tests/e2e/support/board-pointer'

const ROUNDS = 3
const DROPS = 10

// Vitest runs with NODE_ENV "test", which would bundle React's slower development build.
process.env.NODE_ENV = 'production'
const { manyWorkspace } = await import('../tests/harness/pages/board-fixtures')
const { loadSchema } = await import('../interface/model/load-schema')
const { parseWorkspace } = await loadSchema()

const pages = await serveBuilds({ app: true })
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] })
const workspace = parseWorkspace(manyWorkspace(100, 100))
workspace.settings.animations = false
const text = JSON.stringify(workspace)

type Mode = 'local storage' | 'desktop bridge'
const figures = new Map<string, number[]>()
const add = (key: string, value: number) => figures.set(key, [...(figures.get(key) ?? []), value])

// In the page: from the next event of `type` (for a key-down, of the Z key, not the Control pressed before it) to the frame painted after it.
function armTimer(page: Page, type: 'pointerup' | 'keydown'): Promise<void> {
  return page.evaluate((type) => {
    const w = window as unknown as { lastFrame?: Promise<number> }
    w.lastFrame = new Promise<number>((done) => {
      const start = (event: Event) => {
        if (event instanceof KeyboardEvent && event.key.toLowerCase() !== 'z') return
        window.removeEventListener(type, start, { capture: true })
        const started = performance.now()
        requestAnimationFrame(() => setTimeout(() => done(performance.now() - started), 0))
      }
      window.addEventListener(type, start, { capture: true })
    })
  }, type)
}
const lastFrame = (page: Page) => page.evaluate(() => (window as unknown as { lastFrame: Promise<number> }).lastFrame)

async function round(mode: Mode): Promise<void> {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } })
  const page = await context.newPage()
  if (mode === 'desktop bridge') await holdWorkspaceInBridge(page, text)
  else await page.addInitScript(
    ({ stored }) => {
      const items = new Map<string, string>([['vestrand-workspace', stored]])
      const storage = {
        getItem: (key: string) => items.get(key) ?? null,
        setItem: (key: string, value: string) => void items.set(key, String(value)),
        removeItem: (key: string) => void items.delete(key),
        clear: () => items.clear(),
        key: (i: number) => [...items.keys()][i] ?? null,
        get length() {
          return items.size
        },
      }
      Object.defineProperty(window, 'localStorage', { value: storage, configurable: true })
    },
    { stored: text },
  )
  await page.goto(`${pages.origin}/`)
  await page.locator('.project-open', { hasText: 'Projekt 50' }).click()
  await page.locator('.react-flow__node-task').first().waitFor()
  await page.waitForTimeout(500)
  const id = await page.evaluate(() => {
    const inView = [...document.querySelectorAll<HTMLElement>('.react-flow__node-task')].find((node) => {
      const box = node.getBoundingClientRect()
      return box.left > 300 && box.top > 150 && box.right < 1100 && box.bottom < 800
    })
    return inView?.dataset.id ?? ''
  })
  if (!id) throw new Error('no card in view to drag')
  const place = () => page.locator(`.react-flow__node-task[data-id="${id}"]`).evaluate((node) => (node as HTMLElement).style.transform)
  for (let i = 0; i < DROPS; i++) {
    const before = await place()
    const from = await grip(page, id)
    const dx = i % 2 ? -120 : 120
    await page.mouse.move(from.x, from.y)
    await page.mouse.down()
    await page.mouse.move(from.x + 5, from.y)
    await page.mouse.move(from.x + dx, from.y + 10, { steps: 6 })
    await armTimer(page, 'pointerup')
    await page.mouse.up()
    add(`${mode}: drop`, await lastFrame(page))
    await page.waitForTimeout(150)
    if ((await place()) === before) throw new Error(`the drop left card ${id} in place`)
    await armTimer(page, 'keydown')
    await page.keyboard.press('Control+z')
    add(`${mode}: undo`, await lastFrame(page))
    await page.waitForTimeout(150)
    // A drop that did not move the card, or an undo that did not bring it back, would time nothing.
    if ((await place()) !== before) throw new Error(`the undo left card ${id} at ${await place()}, not ${before}`)
  }
  await context.close()
}

function report(): void {
  const lines = [...figures].map(
    ([key, values]) => `drop: ${key} to the next painted frame: ${Math.min(...values).toFixed(1)} ms min, ${median(values).toFixed(1)} ms median, ${percentile(values, 95).toFixed(1)} ms p95 over ${values.length}`,
  )
  process.stdout.write(lines.join('\n') + '\n')
}

async function close(): Promise<void> {
  await browser.close()
  await pages.close()
}

describe('card drop and undo over 100 × 100 tasks', () => {
  bench(
    'drop and undo, both save paths',
    inRounds(
      ROUNDS,
      async () => {
        await round('local storage')
        await round('desktop bridge')
        report()
      },
      close,
    ),
    { iterations: ROUNDS, time: 0, warmupIterations: 0, warmupTime: 0 },
  )
})
