// Times the project views and the task panel in headless Chromium on the views harness page, with the board behind:
// one keystroke in the panel's "Beskrivelse" to the end of the next frame, on a task of the 2,000-task project and
// of the first project of the 100 x 100 workspace. Goal: under 50 ms median. The saves go to a stand-in desktop
// bridge that takes the text and answers at once, as the host's own share is timed by the host benchmark. The
// machine may be shared, so each figure comes with the CPU time of the page's main thread, read from a trace.
// The views beside the board: each view's first render, and one edit through the store (a status choice in the
// list and overview, a task completed in the timeline and calendar) to the end of the next frame. Goals: 2,000 tasks,
// list under 1,500 ms, overview 300 ms, timeline 800 ms, calendar 400 ms, work 300 ms, an edit under 100 ms; 100 x 100,
// list and overview under 200 ms, timeline, calendar and work 150 ms, an edit under 60 ms. The work view's edit moves a
// task between "Planlagt" and "I gang".
// Run: npx vitest bench --run bench/project-views.bench.ts (read the last lines starting "views:").
import { bench, describe } from 'vitest'
import { chromium, type BrowserContext, type Page } from 'playwright-core'
import { cpuBetween, median, percentile, serveBuilds, traced } from './browser-pages'

const ROUNDS = 3
const KEYSTROKES = 40

// Vitest runs with NODE_ENV "test", which would bundle React's slower development build.
process.env.NODE_ENV = 'production'

const { origin, close } = await serveBuilds({ app: false })
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] })

const figures = new Map<string, { wall: number[]; cpu: number[] }>()

// One context per round, so a page opened after a warming one finds the fonts and code in the browser's caches.
async function newViewsPage(context?: BrowserContext): Promise<Page> {
  const page = context ? await context.newPage() : await browser.newPage({ viewport: { width: 1440, height: 900 } })
  await page.addInitScript(() => {
    ;(window as unknown as { __VESTRAND__: unknown }).__VESTRAND__ = { desktop: true, invoke: () => Promise.resolve(null) }
  })
  return page
}

async function gotoViews(page: Page, query: Record<string, string>): Promise<void> {
  await page.goto(`${origin}/harness/?${new URLSearchParams({ page: 'views', motion: 'off', ...query })}`)
  await page.waitForFunction(() => document.documentElement.dataset.harness === 'ready')
}

async function openViews(query: Record<string, string>): Promise<Page> {
  const page = await newViewsPage()
  await gotoViews(page, query)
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

const EDITS = 10

// Marks the end of the first frame that shows a view, from the page's start, whenever that comes.
function watchFirstPaint(): void {
  const check = () => {
    if (performance.getEntriesByName('view-render-start').length && document.querySelector('.content-view'))
      requestAnimationFrame(() => setTimeout(() => performance.mark('view-painted')))
    else requestAnimationFrame(check)
  }
  requestAnimationFrame(check)
}

// Milliseconds from the harness's start mark to the end of the first frame that shows the view.
async function firstPaint(page: Page): Promise<number> {
  await page.waitForFunction(() => performance.getEntriesByName('view-painted').length > 0)
  return page.evaluate(() => performance.getEntriesByName('view-painted')[0].startTime - performance.getEntriesByName('view-render-start')[0].startTime)
}

type EditKind = 'status' | 'complete' | 'move'

// Edits of a task in the middle of the project through the store, each timed to the end of the next frame.
function edits(page: Page, kind: EditKind, count: number): Promise<number[]> {
  return page.evaluate(
    ({ kind, count }) =>
      new Promise<number[]>((done) => {
        const store = window.viewsHarness.store
        const afterPaint = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)))
        const times: number[] = []
        const next = async () => {
          if (times.length === count) return done(times)
          await afterPaint()
          const project = store.getState().currentProject()!
          const task = project.tasks[project.tasks.length >> 1]
          performance.mark('edit')
          const started = performance.now()
          if (kind === 'complete') store.getState().toggleTask(task.id)
          else store.getState().editTask(task.id, { status: times.length % 2 ? 'todo' : kind === 'move' ? 'progress' : 'blocked' })
          await afterPaint()
          times.push(performance.now() - started)
          performance.mark('edit-painted')
          void next()
        }
        void next()
      }),
    { kind, count },
  )
}

function record(label: string, wall: number[], cpu: number[]): void {
  const figure = figures.get(label) ?? { wall: [], cpu: [] }
  figure.wall.push(...wall)
  figure.cpu.push(...cpu)
  figures.set(label, figure)
}

async function viewRound(view: string, kind: EditKind, name: string, query: Record<string, string>): Promise<void> {
  // A first load warms the fonts and the code cache, as a view opened inside the running app finds them.
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } })
  const warm = await newViewsPage(context)
  await gotoViews(warm, { view, ...query })
  await warm.waitForSelector('.content-view')
  await warm.close()
  const page = await newViewsPage(context)
  await page.addInitScript(watchFirstPaint)
  const first = await traced(browser, page, async () => {
    await gotoViews(page, { view, ...query })
    return firstPaint(page)
  })
  record(`${view} view first render, ${name}`, [first.result], cpuBetween(first.events, ['view-render-start', 'view-painted']))
  await edits(page, kind, 3)
  const edited = await traced(browser, page, () => edits(page, kind, EDITS))
  record(`${view} view, one edit to the next frame, ${name}`, edited.result, cpuBetween(edited.events, ['edit', 'edit-painted']).filter((_, index) => index % 2 === 0))
  await page.context().close()
}

function report(): void {
  const lines = [...figures].map(
    ([label, { wall, cpu }]) =>
      `views: ${label}: ${median(wall).toFixed(1)} ms median, ${percentile(wall, 95).toFixed(1)} ms p95 over ${wall.length} (main thread busy ${median(cpu).toFixed(1)} ms median)`,
  )
  process.stdout.write(lines.join('\n') + '\n')
}

let rounds = 0
async function round(): Promise<void> {
  await keystrokeRound('one keystroke in "Beskrivelse" to the next frame, 2,000-task project', { seed: 'many', cards: '2000', task: 't1000' })
  await keystrokeRound('one keystroke in "Beskrivelse" to the next frame, 100 x 100 workspace', { seed: 'workspace', task: 't50' })
  for (const [name, query] of [
    ['2,000-task project', { seed: 'many', cards: '2000' }],
    ['100 x 100 workspace', { seed: 'workspace' }],
  ] as const) {
    await viewRound('list', 'status', name, query)
    await viewRound('overview', 'status', name, query)
    await viewRound('timeline', 'complete', name, query)
    await viewRound('calendar', 'complete', name, query)
    await viewRound('work', 'move', name, query)
  }
  // Printed after every round; the last lines hold the figures over all rounds.
  report()
  if (++rounds === ROUNDS) {
    await browser.close()
    await close()
  }
}

describe('project views and task panel', () => {
  bench('keystrokes in the task panel, first renders and edits of the views', round, { iterations: ROUNDS, time: 0, warmupIterations: 0, warmupTime: 0 })
})
