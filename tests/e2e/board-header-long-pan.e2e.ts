import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { addDays } from '../../interface/model/dates'
import { useBrowser } from './support/browser'
import { boardDayWidth } from '../../interface/model/geometry'
import { openBoard, paneOrigin, storedProject, type View } from './support/board'

const browser = useBrowser()
// The many-card fixture: a 2,000-day period from this Monday, weekends shown.
const start = '2025-01-06'
const days = 2000

// The live viewport at full precision (the transform style rounds far from the origin).
function liveView(page: Page): Promise<View> {
  return page.evaluate(() => window.boardHarness.actions!.viewport())
}

// Waits until the view has moved away from `from` and its move has ended in a save.
async function moved(page: Page, from: View): Promise<View> {
  await page.waitForFunction((old) => {
    const view = window.boardHarness.actions!.viewport()
    const saved = window.boardHarness.store.getState().currentProject()?.board.viewport
    return view.x !== old.x && !!saved && saved.x === view.x && saved.y === view.y && saved.zoom === view.zoom
  }, from)
  return liveView(page)
}

interface DrawnTick {
  index: number
  screenLeft: number
  screenRight: number
  label: string
}

async function drawnTicks(page: Page, dayWidth: number): Promise<DrawnTick[]> {
  return page.locator('.timeline-tick').evaluateAll(
    (ticks, width) =>
      ticks.map((tick) => {
        const box = tick.getBoundingClientRect()
        const left = parseFloat((tick as HTMLElement).style.left)
        return { index: Math.round(left / width), screenLeft: box.left, screenRight: box.right, label: tick.querySelector('span')!.textContent!.trim() }
      }),
    dayWidth,
  )
}

// Every tick the track shows stands over its own day column with that day's date, and the drawn ticks span the track.
async function expectTicksOverColumns(page: Page, view: View, dayWidth: number) {
  const track = (await page.locator('.timeline-track').boundingBox())!
  const ticks = await drawnTicks(page, dayWidth)
  expect(ticks.length).toBeGreaterThan(0)
  expect(ticks.length).toBeLessThan(200)
  expect(Math.min(...ticks.map((tick) => tick.screenLeft))).toBeLessThanOrEqual(track.x)
  expect(Math.max(...ticks.map((tick) => tick.screenRight))).toBeGreaterThanOrEqual(track.x + track.width)
  const shown = ticks.filter((tick) => tick.screenLeft >= track.x && tick.screenLeft < track.x + track.width)
  expect(shown.length).toBeGreaterThan(2)
  for (const tick of shown) {
    expect(tick.screenLeft).toBeCloseTo(track.x + view.x + tick.index * dayWidth * view.zoom, 0)
    const day = Number(addDays(start, tick.index).slice(8))
    expect(tick.label).toMatch(new RegExp(`^${day}\\.`))
  }
}

describe('date header on a long period', () => {
  test('after a jump across the board and a long pan, the ticks in view stand over their own columns', async () => {
    const page = await browser.sharedPage()
    await openBoard(page, { seed: 'many', cards: '100', days: String(days) })
    const dayWidth = boardDayWidth(await storedProject(page))
    const opened = await liveView(page)
    await expectTicksOverColumns(page, opened, dayWidth)

    // A press near the right end of the minimap jumps across more than a thousand days.
    const minimap = (await page.locator('.board-minimap svg').boundingBox())!
    await page.mouse.click(minimap.x + minimap.width * 0.8, minimap.y + 10)
    const jumped = await moved(page, opened)
    expect(-jumped.x / jumped.zoom / dayWidth).toBeGreaterThan(1000)
    await expectTicksOverColumns(page, jumped, dayWidth)

    const pane = await paneOrigin(page)
    // Wheel pans leftwards over several pane widths, checked after each.
    await page.mouse.move(pane.x + 400, pane.y + 300)
    for (let step = 0; step < 4; step++) {
      const before = await liveView(page)
      await page.mouse.wheel(-3000, 0)
      const view = await moved(page, before)
      expect(view.x).toBeGreaterThan(before.x)
      await expectTicksOverColumns(page, view, dayWidth)
    }
  })

  test('zoomed out to weekly ticks far into the period, the ticks still cover the track', async () => {
    const page = await browser.sharedPage()
    await openBoard(page, { seed: 'many', cards: '10', days: String(days), zoom: '0.1' })
    const dayWidth = boardDayWidth(await storedProject(page))
    const opened = await liveView(page)
    const minimap = (await page.locator('.board-minimap svg').boundingBox())!
    await page.mouse.click(minimap.x + minimap.width * 0.6, minimap.y + 10)
    const view = await moved(page, opened)
    expect(view.zoom).toBeCloseTo(0.1, 5)
    expect(-view.x / view.zoom / dayWidth).toBeGreaterThan(1000)
    const track = (await page.locator('.timeline-track').boundingBox())!
    const ticks = await drawnTicks(page, dayWidth)
    expect(ticks.every((tick) => tick.index % 7 === 0)).toBe(true)
    expect(Math.min(...ticks.map((tick) => tick.screenLeft))).toBeLessThanOrEqual(track.x)
    expect(Math.max(...ticks.map((tick) => tick.screenRight))).toBeGreaterThanOrEqual(track.x + track.width)
    for (const tick of ticks) expect(tick.screenLeft).toBeCloseTo(track.x + view.x + tick.index * dayWidth * view.zoom, 0)
  })
})
