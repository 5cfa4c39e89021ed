// Times the work view and the filter menu in headless Chromium on the real app (dist/, built here): on the 2,000-task
// project and on the 100 × 100 workspace, the work view's first render (from the click on its tab to the first frame
// with its cards) and one move through a card's select (from releasing the option to the next frame); on the 2,000
// tasks also a phase filter, one search character and the status "Blokeret" through the filter menu. Goals
// (medians): 2,000 tasks render under 300 ms, a move under 100 ms, each filter step under 200 ms; 100 × 100:
// render under 200 ms, a move under 60 ms. The saves go to a stand-in desktop bridge (the 100 × 100 workspace
// outgrows local storage).
// Run: npx vitest bench --run bench/work-view.bench.ts (read the last lines starting "work:").
import { bench, describe } from 'vitest'
import { chromium, type Page } from 'playwright-core'
import { median, serveBuilds } from './browser-pages'

const ROUNDS = 3

// Vitest runs with NODE_ENV "test", which would bundle React's slower development build.
process.env.NODE_ENV = 'production'
// The fixtures reach the store, which reads local storage when it is first used.
Object.assign(globalThis, { localStorage: { getItem: () => null, setItem: () => undefined, removeItem: () => undefined } })
const { fixtureWorkspace, manyProject, manyWorkspace } = await import('../tests/harness/pages/board-fixtures')
const { parseWorkspace } = await import('../interface/model/schema')
const { fakeDesktopHost } = await import('../tests/e2e/app-fixtures')

const { origin, close } = await serveBuilds({ app: true })
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] })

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
  const lines = [...workFigures].map(([name, values]) => `work: ${name}: ${median(values).toFixed(0)} ms median over ${values.length} rounds (${values.map((value) => value.toFixed(0)).join(', ')})`)
  process.stdout.write(lines.join('\n') + '\n')
}

let rounds = 0
async function round(): Promise<void> {
  await workRound('2,000 tasks', big, 'Stort projekt')
  await workRound('100 × 100 workspace', wide, 'Projekt 1')
  await filterRound()
  // Printed after every round; the last lines hold the figures over all rounds.
  report()
  if (++rounds === ROUNDS) {
    await browser.close()
    await close()
  }
}

describe('work view and filter menu', () => {
  bench('first render, a move and filter steps', round, { iterations: ROUNDS, time: 0, warmupIterations: 0, warmupTime: 0 })
})
