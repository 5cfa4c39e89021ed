// Times the project views and the task panel in headless Chromium on the views harness page, with the board behind:
// one keystroke in the panel's "Beskrivelse" to the end of the next frame, on a task of the 2,000-task project and
// of the first project of the 100 x 100 workspace. Goal: under 50 ms median. The saves go to a stand-in desktop
// bridge that takes the text and answers at once, as the host's own share is timed by the host benchmark. The
// machine may be shared, so each figure comes with the CPU time of the page's main thread, read from a trace.
// Also, on the real app (dist/, built here) with the same fixtures: the work view's first render (from the click on
// its tab to the first frame with its cards) and one move through a card's select (from releasing the option to the
// next frame); on the 2,000 tasks also a phase filter, one search character and the status "Blokeret" through the
// filter menu. Goals (medians): 2,000 tasks render under 1,500 ms, a move under 100 ms, each filter step under
// 200 ms; 100 x 100: render under 200 ms, a move under 60 ms.
// Run: npx vitest bench --run bench/project-views.bench.ts (read the last lines starting "views:").
import { bench, describe } from 'vitest'
import { chromium, type Page } from 'playwright-core'
import { cpuBetween, median, percentile, serveBuilds, traced } from './browser-pages'

const ROUNDS = 3
const KEYSTROKES = 40

// Vitest runs with NODE_ENV "test", which would bundle React's slower development build.
process.env.NODE_ENV = 'production'

// The fixtures reach the store, which reads local storage when it is first used.
Object.assign(globalThis, { localStorage: { getItem: () => null, setItem: () => undefined, removeItem: () => undefined } })
const { fixtureWorkspace, manyProject, manyWorkspace } = await import('../tests/harness/pages/board-fixtures')
const { parseWorkspace } = await import('../interface/model/schema')
const { fakeDesktopHost } = await import('../tests/e2e/app-fixtures')

const { origin, close } = await serveBuilds({ app: true })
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

const big = (() => {
  const workspace = fixtureWorkspace(manyProject(2000))
  workspace.settings.animations = false
  return JSON.stringify(parseWorkspace(workspace))
})()
const wide = (() => {
  const workspace = manyWorkspace(100, 100)
  workspace.settings.animations = false
  return JSON.stringify(parseWorkspace(workspace))
})()

/**
 * Milliseconds from the next `event` (captured on the window) to the frame after the page next changes; `act`
 * performs the input that sends the event.
 */
async function toNextFrame(page: Page, event: string, act: () => Promise<void>): Promise<number> {
  await page.evaluate((type) => {
    const slot = window as unknown as { viewsTiming?: Promise<number> }
    slot.viewsTiming = new Promise<number>((done) => {
      window.addEventListener(
        type,
        () => {
          const start = performance.now()
          const observer = new MutationObserver(() => {
            observer.disconnect()
            requestAnimationFrame(() => setTimeout(() => done(performance.now() - start)))
          })
          observer.observe(document.body, { subtree: true, childList: true, attributes: true, characterData: true })
        },
        { capture: true, once: true },
      )
    })
  }, event)
  await act()
  return page.evaluate(() => (window as unknown as { viewsTiming: Promise<number> }).viewsTiming)
}

const workFigures = new Map<string, number[]>()
const record = (name: string, value: number) => workFigures.set(name, [...(workFigures.get(name) ?? []), value])

async function openProject(text: string, name: string): Promise<Page> {
  const context = await browser.newContext({ viewport: { width: 1440, height: 940 } })
  const page = await context.newPage()
  // The board of 2,000 cards opens first and may hold the page for a while on a loaded machine.
  page.setDefaultTimeout(120_000)
  // The 100 × 100 workspace outgrows local storage; a stand-in desktop host serves it instead.
  await fakeDesktopHost(page, { stored: text })
  await page.goto(`${origin}/`)
  await page.locator('[data-placeholder=dashboard] button', { hasText: name }).first().click()
  await page.waitForSelector('[role=tab]')
  await page.waitForTimeout(300)
  return page
}

async function workRound(label: string, text: string, name: string): Promise<void> {
  const page = await openProject(text, name)
  // Warm the view's code once, as a running app has it.
  await page.click('[role=tab]:has-text("Arbejdsflow")')
  await page.waitForSelector('.work-card')
  await page.click('[role=tab]:has-text("Overblik")')
  await page.waitForSelector('.work-view', { state: 'detached' })
  record(`${label}: work view first render`, await toNextFrame(page, 'click', () => page.click('[role=tab]:has-text("Arbejdsflow")')))
  await page.waitForSelector('.work-card')
  await page.locator('.work-column[data-work-status=todo] .work-card [data-slot=select-trigger], .work-column[data-work-status=progress] .work-card [data-slot=select-trigger]').first().click()
  const target = page.locator('[role=option]', { hasText: 'Afsluttet' })
  await target.waitFor()
  record(`${label}: one move through a card's select`, await toNextFrame(page, 'pointerup', () => target.click()))
  await page.context().close()
}

async function filterRound(): Promise<void> {
  const page = await openProject(big, 'Stort projekt')
  await page.click('[role=tab]:has-text("Arbejdsflow")')
  await page.waitForSelector('.work-card')
  await page.click('.toolbar-tools [data-slot=popover-trigger]')
  await page.waitForSelector('.filter-menu')
  await page.click('.filter-menu [aria-label="Filtrér fase"]')
  const phase = page.locator('[role=option]', { hasText: 'Fase 3' })
  await phase.waitFor()
  record('2,000 tasks: filter by a phase', await toNextFrame(page, 'pointerup', () => phase.click()))
  await page.click('.filter-menu input[placeholder="Titel, beskrivelse, tags…"]')
  record('2,000 tasks: one search character', await toNextFrame(page, 'keydown', () => page.keyboard.press('1')))
  await page.click('.filter-menu [aria-label="Filtrér status"]')
  const blocked = page.locator('[role=option]', { hasText: 'Blokeret' })
  await blocked.waitFor()
  record('2,000 tasks: status "Blokeret"', await toNextFrame(page, 'pointerup', () => blocked.click()))
  await page.context().close()
}

function report(): void {
  const lines = [...figures].map(
    ([label, { wall, cpu }]) =>
      `views: ${label}: ${median(wall).toFixed(1)} ms median, ${percentile(wall, 95).toFixed(1)} ms p95 over ${wall.length} keystrokes (main thread busy ${median(cpu).toFixed(1)} ms median)`,
  )
  for (const [name, values] of workFigures) {
    lines.push(`views: ${name}: ${median(values).toFixed(0)} ms median over ${values.length} rounds (${values.map((value) => value.toFixed(0)).join(', ')})`)
  }
  process.stdout.write(lines.join('\n') + '\n')
}

let rounds = 0
async function round(): Promise<void> {
  await keystrokeRound('one keystroke in "Beskrivelse" to the next frame, 2,000-task project', { seed: 'many', cards: '2000', task: 't1000' })
  await keystrokeRound('one keystroke in "Beskrivelse" to the next frame, 100 x 100 workspace', { seed: 'workspace', task: 't50' })
  await workRound('2,000 tasks', big, 'Stort projekt')
  await workRound('100 x 100 workspace', wide, 'Projekt 1')
  await filterRound()
  // Printed after every round; the last lines hold the figures over all rounds.
  report()
  if (++rounds === ROUNDS) {
    await browser.close()
    await close()
  }
}

describe('project views and task panel', () => {
  bench('keystrokes in the task panel, the work view and the filter menu', round, { iterations: ROUNDS, time: 0, warmupIterations: 0, warmupTime: 0 })
})
