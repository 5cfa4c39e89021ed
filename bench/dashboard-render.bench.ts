// Times the projects dashboard in headless Chromium (production harness build, 1440 × 900) on "Projekt 1" … "Projekt 500",
// each of 4 phases × 3 tasks: the first render, and each keystroke of typing "Projekt 421" into the search and erasing it
// key by key, from the input event to the next painted frame. Each figure comes with the page's main-thread CPU time,
// read from a trace, since the machine may be shared. Goals: first render under 800 ms; median keystroke under 16 ms,
// with unchanged cards not rendered again; the slowest keystroke (all 500 cards back) under 400 ms.
// Run: npx vitest bench --run bench/dashboard-render.bench.ts (read the last lines starting "dashboard:").
import { bench, describe } from 'vitest'
import { chromium, type Page } from 'playwright-core'
import { cpuBetween, inRounds, median, serveBuilds, traced } from './browser-pages'

const PROJECTS = 500
const ROUNDS = 3
const QUERY = 'Projekt 421'

// Vitest runs with NODE_ENV "test", which would bundle React's slower development build.
process.env.NODE_ENV = 'production'

const { origin, close: closeServer } = await serveBuilds({ app: false })
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] })
const url = `${origin}/harness/?page=dashboard&seed=numbered&count=${PROJECTS}`

// Milliseconds from the harness's start mark to the first frame after the cards are in the page.
function untilCardsPainted(page: Page): Promise<number> {
  return page.evaluate(
    () =>
      new Promise<number>((done) => {
        const check = () => {
          const start = performance.getEntriesByName('dashboard-render-start')[0]
          if (start && document.querySelector('.project-card'))
            requestAnimationFrame(() =>
              setTimeout(() => {
                performance.mark('dashboard-painted')
                done(performance.now() - start.startTime)
              }),
            )
          else requestAnimationFrame(check)
        }
        check()
      }),
  )
}

interface Keystroke {
  text: string
  ms: number
  cards: number
}

// Each step sets the search text as one keystroke would, then waits for the frame after it has been painted.
function typeAndErase(page: Page, query: string): Promise<Keystroke[]> {
  return page.evaluate(async (text) => {
    const input = document.querySelector<HTMLInputElement>('.dashboard-search input')!
    const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!
    const steps = [...Array.from({ length: text.length }, (_, i) => text.slice(0, i + 1)), ...Array.from({ length: text.length }, (_, i) => text.slice(0, text.length - i - 1))]
    const frame = () => new Promise<void>((done) => requestAnimationFrame(() => setTimeout(done)))
    const out: { text: string; ms: number; cards: number }[] = []
    await frame()
    for (const step of steps) {
      performance.mark('keystroke')
      const start = performance.now()
      setValue.call(input, step)
      input.dispatchEvent(new Event('input', { bubbles: true }))
      await frame()
      out.push({ text: step, ms: performance.now() - start, cards: document.querySelectorAll('.project-card').length })
      await frame()
    }
    performance.mark('keystroke')
    return out
  }, query)
}

const figures = { render: [] as number[], renderCpu: [] as number[], keys: [] as number[], keyCpu: [] as number[], slowest: [] as Keystroke[], rerenders: [] as number[] }

async function round(): Promise<void> {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } })
  const page = await context.newPage()
  // A first load warms the fonts and the code cache, as the dashboard shown inside the running app finds them.
  await page.goto(url)
  await page.waitForSelector('.project-card')
  await page.evaluate(() => localStorage.clear())
  const first = await traced(browser, page, async () => {
    await page.goto(url)
    return untilCardsPainted(page)
  })
  figures.render.push(first.result)
  figures.renderCpu.push(...cpuBetween(first.events, ['dashboard-render-start', 'dashboard-painted']))

  await page.waitForTimeout(500)
  const before = await page.evaluate(() => ({ ...window.dashboardHarness.cardRenders }))
  const typed = await traced(browser, page, () => typeAndErase(page, QUERY))
  const after = await page.evaluate(() => window.dashboardHarness.cardRenders)
  figures.keys.push(...typed.result.map((key) => key.ms))
  // One trace interval per keystroke, each running to the next keystroke's mark.
  figures.keyCpu.push(...cpuBetween(typed.events, ['keystroke']))
  figures.slowest.push(typed.result.reduce((worst, key) => (key.ms > worst.ms ? key : worst)))
  // Renders beyond one per card that left and came back: a card that stayed should not render at all.
  const renders = Object.keys(after).reduce((sum, id) => sum + (after[id] - (before[id] ?? 0)), 0)
  const cameBack = typed.result.reduce((sum, key, i) => sum + Math.max(0, key.cards - (i > 0 ? typed.result[i - 1].cards : PROJECTS)), 0)
  figures.rerenders.push(renders - cameBack)
  await context.close()
}

function report(): void {
  const slowest = figures.slowest.reduce((worst, key) => (key.ms > worst.ms ? key : worst))
  process.stdout.write(
    [
      `dashboard: first render of ${PROJECTS} projects: ${median(figures.render).toFixed(0)} ms median (main thread busy ${median(figures.renderCpu).toFixed(0)} ms) over ${figures.render.length} rounds`,
      `dashboard: keystroke "${QUERY}" typed and erased: ${median(figures.keys).toFixed(1)} ms median input to painted frame (main thread busy ${median(figures.keyCpu).toFixed(1)} ms) over ${figures.keys.length} keystrokes`,
      `dashboard: slowest keystroke ${slowest.ms.toFixed(0)} ms, to "${slowest.text}" with ${slowest.cards} cards; renders of cards that stayed: ${figures.rerenders.join(', ')}`,
    ].join('\n') + '\n',
  )
}

// Figures are printed after every round; the last lines hold them over all rounds.
const measure = inRounds(
  ROUNDS,
  async () => {
    await round()
    report()
  },
  async () => {
    await browser.close()
    await closeServer()
  },
)

describe(`dashboard with ${PROJECTS} projects`, () => {
  bench('first render and search keystrokes', measure, { iterations: ROUNDS, time: 0, warmupIterations: 0, warmupTime: 0 })
})
