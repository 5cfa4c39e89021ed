// Times the process board in headless Chromium on a project spanning 2,000 days: the first render of 10 and of
// 1,000 cards on the harness page, opening the 1,000-card project from the dashboard of the real app (dist/, built
// here), and the frame times of a scripted 2 s pan (one wheel event per frame); the same for 1,000 cards packed
// into a year, zoomed out so that many are drawn. The machine may be shared, so each figure comes with the CPU time
// the page's main thread spent on it, read from a trace. Goals: 10 cards under 150 ms,
// 1,000 cards under 400 ms, opening in the app under 300 ms, pan frames p95 under 33 ms.
// Run: npx vitest bench --run bench/board-render.bench.ts (read the last lines starting "board:").
import { bench, describe } from 'vitest'
import { chromium, type Page } from 'playwright-core'
import { cpuBetween, median, percentile, serveBuilds, traced } from './browser-pages'

const DAYS = 2000
const ROUNDS = 3
const PAN_MS = 2000

// Vitest runs with NODE_ENV "test", which would bundle React's slower development build.
process.env.NODE_ENV = 'production'
// The fixtures reach the store, which reads local storage when it is first used.
Object.assign(globalThis, { localStorage: { getItem: () => null, setItem: () => undefined, removeItem: () => undefined } })
const { fixtureWorkspace, manyProject } = await import('../tests/harness/pages/board-fixtures')
const { parseWorkspace } = await import('../interface/model/schema')

const { origin, close: closeServer } = await serveBuilds({ app: true })
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] })
const workspaceText = JSON.stringify(parseWorkspace(fixtureWorkspace(manyProject(1000, DAYS))))

// Milliseconds from `startMark` to the first frame after a card is in the page.
function untilCardsPainted(page: Page, startMark: string): Promise<number> {
  return page.evaluate(
    (mark) =>
      new Promise<number>((done) => {
        const check = () => {
          const start = performance.getEntriesByName(mark)[0]
          if (start && document.querySelector('.react-flow__node-task'))
            requestAnimationFrame(() => {
              performance.mark('board-painted')
              done(performance.now() - start.startTime)
            })
          else requestAnimationFrame(check)
        }
        check()
      }),
    startMark,
  )
}

// Frame times while the pane is panned sideways by one wheel event per frame.
function panFrames(page: Page): Promise<number[]> {
  return page.evaluate(
    (duration) =>
      new Promise<number[]>((done) => {
        const pane = document.querySelector('.react-flow__pane')!
        const box = pane.getBoundingClientRect()
        const out: number[] = []
        let last = 0
        let begin = 0
        const frame = (time: number) => {
          performance.mark('pan-frame')
          if (begin === 0) begin = time
          else out.push(time - last)
          last = time
          if (time - begin >= duration) return done(out)
          pane.dispatchEvent(
            new WheelEvent('wheel', { deltaX: 60, deltaY: 6, bubbles: true, cancelable: true, clientX: box.left + 300, clientY: box.top + 300 }),
          )
          requestAnimationFrame(frame)
        }
        requestAnimationFrame(frame)
      }),
    PAN_MS,
  )
}

interface Figures {
  render: number[]
  renderCpu: number[]
  frames: number[]
  frameCpu: number[]
  cards: number
  elements: number
}

const harnessRuns = new Map<string, Figures>()
const appOpens: number[] = []
const appOpenCpu: number[] = []

async function harnessRound(cards: number, days: number, zoom: number, pan: boolean): Promise<void> {
  const key = `${cards} cards over ${days} days at zoom ${zoom}`
  const figures = harnessRuns.get(key) ?? { render: [], renderCpu: [], frames: [], frameCpu: [], cards: 0, elements: 0 }
  harnessRuns.set(key, figures)
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } })
  const page = await context.newPage()
  const url = `${origin}/harness/?page=board&seed=many&cards=${cards}&days=${days}&zoom=${zoom}`
  // A first load warms the fonts and the code cache, as a board opened inside the running app finds them.
  await page.goto(url)
  await page.waitForSelector('.react-flow__node-task')
  await page.evaluate(() => localStorage.clear())
  const first = await traced(browser, page, async () => {
    await page.goto(url)
    return untilCardsPainted(page, 'board-render-start')
  })
  figures.render.push(first.result)
  figures.renderCpu.push(...cpuBetween(first.events, ['board-render-start', 'board-painted']))
  figures.cards = await page.locator('.react-flow__node-task').count()
  figures.elements = await page.evaluate(() => document.querySelectorAll('.board-shell *').length)
  if (pan) {
    await page.waitForTimeout(500)
    const panned = await traced(browser, page, () => panFrames(page))
    figures.frames.push(...panned.result)
    figures.frameCpu.push(...cpuBetween(panned.events, ['pan-frame']))
  }
  await context.close()
}

// From the click on the project in the dashboard to the first frame with its cards.
async function appRound(): Promise<void> {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } })
  const page = await context.newPage()
  await page.addInitScript((text) => localStorage.setItem('vestrand-workspace', text), workspaceText)
  await page.goto(`${origin}/`)
  const open = page.locator('.project-open', { hasText: 'Stort projekt' })
  await open.waitFor()
  await page.waitForTimeout(300)
  const opened = await traced(browser, page, async () => {
    await open.evaluate((button) => {
      performance.mark('open-start')
      ;(button as HTMLElement).click()
    })
    return untilCardsPainted(page, 'open-start')
  })
  appOpens.push(opened.result)
  appOpenCpu.push(...cpuBetween(opened.events, ['open-start', 'board-painted']))
  await context.close()
}

function report(): void {
  const lines: string[] = []
  for (const [key, figures] of harnessRuns) {
    lines.push(
      `board: first render ${key}: ${median(figures.render).toFixed(0)} ms median (main thread busy ${median(figures.renderCpu).toFixed(0)} ms) over ${figures.render.length} rounds, ${figures.cards} cards drawn, ${figures.elements} elements in the board`,
    )
    if (figures.frames.length)
      lines.push(
        `board: pan frames ${key}: ${median(figures.frames).toFixed(1)} ms median, ${percentile(figures.frames, 95).toFixed(1)} ms p95 over ${figures.frames.length} frames (main thread busy per frame ${median(figures.frameCpu).toFixed(1)} ms median, ${percentile(figures.frameCpu, 95).toFixed(1)} ms p95)`,
      )
  }
  if (appOpens.length)
    lines.push(
      `board: opening the ${DAYS}-day 1,000-task project in the app: ${median(appOpens).toFixed(0)} ms median (main thread busy ${median(appOpenCpu).toFixed(0)} ms) over ${appOpens.length} rounds`,
    )
  process.stdout.write(lines.join('\n') + '\n')
}

let rounds = 0
async function round(): Promise<void> {
  await harnessRound(10, DAYS, 1, false)
  await harnessRound(1000, DAYS, 1, true)
  // Dense: a year's cards three days apart, a hundred of them in view.
  await harnessRound(1000, 357, 0.25, true)
  await appRound()
  // Printed after every round; the last lines hold the figures over all rounds.
  report()
  if (++rounds === ROUNDS) await cleanUp()
}

// After the last round; the bench runner does not run suite hooks.
async function cleanUp(): Promise<void> {
  await browser.close()
  await closeServer()
}

describe(`process board over ${DAYS} days`, () => {
  bench('first renders, opening in the app and a 2 s pan', round, { iterations: ROUNDS, time: 0, warmupIterations: 0, warmupTime: 0 })
})
