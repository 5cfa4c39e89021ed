// Times the task panel in headless Chromium on the views harness page, with the board behind:
// one keystroke in the panel's "Beskrivelse" to the end of the next frame, on a task of the 2,000-task project and
// of the middle project of the 100 x 100 workspace. Goal: under 50 ms median. The saves go to a stand-in desktop
// bridge that takes the text and answers at once, as the host's own share is timed by the host benchmark. The
// machine may be shared, so each figure comes with the CPU time of the page's main thread, read from a trace.
// Run: npx vitest bench --run bench/task-panel.bench.ts (read the last lines starting "views:").
import { bench, describe } from 'vitest'
import { chromium, type Page } from 'playwright-core'
import { cpuBetween, median, percentile, serveBuilds, traced } from './browser-pages'

const ROUNDS = 3
const KEYSTROKES = 40

// Vitest runs with NODE_ENV "test", which would bundle React's slower development build.
process.env.NODE_ENV = 'production'

const { origin, close } = await serveBuilds({ app: false })
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] })

const figures = new Map<string, { wall: number[]; cpu: number[] }>()

async function openViews(query: Record<string, string>): Promise<Page> {
  const page = await browser.newPage({ viewport: { width: 1440, height: 900 } })
  await page.addInitScript(() => {
    ;(window as unknown as { __VESTRAND__: unknown }).__VESTRAND__ = { desktop: true, invoke: () => Promise.resolve(null) }
  })
  await page.goto(`${origin}/harness/?${new URLSearchParams({ page: 'views', motion: 'off', ...query })}`)
  await page.waitForFunction(() => document.documentElement.dataset.harness === 'ready')
  return page
}

// Each keystroke as the browser delivers typing: one input event on the field, timed to the end of the frame that shows it.
function keystrokes(page: Page, count: number): Promise<number[]> {
  return page.evaluate(
    (count) =>
      new Promise<number[]>((done) => {
        const field = document.querySelector<HTMLTextAreaElement>('.task-sheet textarea[placeholder="Hvad skal der ske?"]')!
        const setValue = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, 'value')!.set!
        const afterPaint = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)))
        const times: number[] = []
        const next = async () => {
          if (times.length === count) return done(times)
          await afterPaint()
          performance.mark('keystroke')
          const started = performance.now()
          setValue.call(field, field.value + 'x')
          field.dispatchEvent(new InputEvent('input', { bubbles: true, inputType: 'insertText', data: 'x' }))
          await afterPaint()
          times.push(performance.now() - started)
          performance.mark('keystroke-painted')
          void next()
        }
        field.focus()
        void next()
      }),
    count,
  )
}

async function keystrokeRound(label: string, query: Record<string, string>): Promise<void> {
  const page = await openViews(query)
  await page.waitForSelector('.task-sheet textarea')
  // A few keystrokes first, so the code paths are warm as in a session of typing.
  await keystrokes(page, 5)
  const { result: times, events } = await traced(browser, page, () => keystrokes(page, KEYSTROKES))
  // The intervals alternate: a keystroke to its frame, then the pause before the next.
  const cpu = cpuBetween(events, ['keystroke', 'keystroke-painted']).filter((_, index) => index % 2 === 0)
  const expected = await page.evaluate(() => document.querySelector<HTMLTextAreaElement>('.task-sheet textarea')!.value.length)
  if (expected < KEYSTROKES) throw new Error(`${label}: the keystrokes did not reach the field`)
  const figure = figures.get(label) ?? { wall: [], cpu: [] }
  figure.wall.push(...times)
  figure.cpu.push(...cpu)
  figures.set(label, figure)
  await page.context().close()
}

function report(): void {
  const lines = [...figures].map(
    ([label, { wall, cpu }]) =>
      `views: ${label}: ${median(wall).toFixed(1)} ms median, ${percentile(wall, 95).toFixed(1)} ms p95 over ${wall.length} keystrokes (main thread busy ${median(cpu).toFixed(1)} ms median)`,
  )
  process.stdout.write(lines.join('\n') + '\n')
}

let rounds = 0
async function round(): Promise<void> {
  await keystrokeRound('one keystroke in "Beskrivelse" to the next frame, 2,000-task project', { view: 'board', seed: 'many', cards: '2000', task: 't1000' })
  await keystrokeRound('one keystroke in "Beskrivelse" to the next frame, 100 x 100 workspace', { view: 'board', seed: 'workspace', task: 't50' })
  // Printed after every round; the last lines hold the figures over all rounds.
  report()
  if (++rounds === ROUNDS) {
    await browser.close()
    await close()
  }
}

describe('project views and task panel', () => {
  bench('keystrokes in the task panel', round, { iterations: ROUNDS, time: 0, warmupIterations: 0, warmupTime: 0 })
})
