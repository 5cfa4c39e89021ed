// Times the project views beside the board in headless Chromium on the views harness page: the first render of
// each view on the 2,000-task project and on the 100 × 100 workspace, and one edit through the store to the next
// frame. Goals (medians on this machine): 2,000 tasks, list under 1,500 ms, overview under 300 ms, timeline under
// 800 ms, calendar under 400 ms, an edit under 100 ms; 100 × 100, list and overview under 200 ms, timeline and
// calendar under 150 ms, an edit under 60 ms.
// Run: npx vitest bench --run bench/project-views.bench.ts (read the last lines starting "views:").
import { bench, describe } from 'vitest'
import { chromium, type Page } from 'playwright-core'
import { median, serveBuilds } from './browser-pages'

const ROUNDS = 3
const EDITS = 5

// Vitest runs with NODE_ENV "test", which would bundle React's slower development build.
process.env.NODE_ENV = 'production'

const { origin, close: closeServer } = await serveBuilds({ app: false })
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] })

/** What an edit does, run in the page on the task `id` of the open project. */
type Edit = 'status' | 'complete'

interface Case {
  view: string
  seed: string
  edit: Edit
}

const seeds: Record<string, string> = { '2,000-task project': 'seed=many&cards=2000', '100 × 100 workspace': 'seed=workspace' }
const cases: Case[] = []
for (const seed of Object.keys(seeds)) {
  cases.push(
    { view: 'list', seed, edit: 'status' },
    { view: 'overview', seed, edit: 'status' },
    { view: 'timeline', seed, edit: 'complete' },
    { view: 'calendar', seed, edit: 'complete' },
  )
}

// Milliseconds from the harness's start mark to the first frame after the view is in the page.
function untilViewPainted(page: Page): Promise<number> {
  return page.evaluate(
    () =>
      new Promise<number>((done) => {
        const check = () => {
          const start = performance.getEntriesByName('view-render-start')[0]
          if (start && document.querySelector('.content-view')) requestAnimationFrame(() => done(performance.now() - start.startTime))
          else requestAnimationFrame(check)
        }
        check()
      }),
  )
}

// One edit of a task in the middle of the project through the store, to the next frame.
function editToFrame(page: Page, edit: Edit, round: number): Promise<number> {
  return page.evaluate(
    ({ edit, round }) =>
      new Promise<number>((done) => {
        const store = window.viewsHarness.store
        const project = store.getState().currentProject()!
        const task = project.tasks[project.tasks.length >> 1]
        const started = performance.now()
        if (edit === 'complete') store.getState().toggleTask(task.id)
        else store.getState().editTask(task.id, { status: round % 2 ? 'todo' : 'blocked' })
        requestAnimationFrame(() => setTimeout(() => done(performance.now() - started)))
      }),
    { edit, round },
  )
}

const figures = new Map<string, { render: number[]; edit: number[] }>()

async function runCase({ view, seed, edit }: Case): Promise<void> {
  const key = `${view} view, ${seed}`
  const entry = figures.get(key) ?? { render: [], edit: [] }
  figures.set(key, entry)
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } })
  const page = await context.newPage()
  const url = `${origin}/harness/?page=views&view=${view}&${seeds[seed]}`
  // A first load warms the fonts and the code cache, as a view opened inside the running app finds them.
  await page.goto(url)
  await page.waitForSelector('.content-view')
  await page.evaluate(() => localStorage.clear())
  await page.goto(url)
  entry.render.push(await untilViewPainted(page))
  await page.waitForTimeout(200)
  for (let i = 0; i < EDITS; i++) entry.edit.push(await editToFrame(page, edit, i))
  await context.close()
}

function report(): void {
  const lines = [...figures].map(
    ([key, { render, edit }]) =>
      `views: ${key}: first render ${median(render).toFixed(0)} ms median over ${render.length} rounds, one edit to the next frame ${median(edit).toFixed(1)} ms median over ${edit.length}`,
  )
  process.stdout.write(lines.join('\n') + '\n')
}

let rounds = 0
async function round(): Promise<void> {
  for (const entry of cases) await runCase(entry)
  report()
  if (++rounds === ROUNDS) {
    await browser.close()
    await closeServer()
  }
}

describe('project views', () => {
  bench('first render and one edit per view', round, { iterations: ROUNDS, time: 0, warmupIterations: 0, warmupTime: 0 })
})
