import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { boardGrid } from '../../interface/model/geometry'
import { displayLanes } from '../../interface/board/working-copy'
import { basicProject } from '../harness/pages/board-fixtures'
import { useBrowser } from './support/browser'
import { box, canvasBox, card, drag, frames, grip, liveView, openInteraction, project, undoDepth } from './support/board-pointer'
import { recordToasts } from './support/toasts'

const browser = useBrowser()

// At zoom 0.5 every open lane is 288 flow px tall: lanes start at 0, 288 and 576.
const zoom = 0.5
const laneTop = { a: 0, b: 288, c: 576 }
const grid = boardGrid(basicProject())

async function open(page: Page, query: Record<string, string> = {}) {
  await openInteraction(page, { zoom: String(zoom), motion: 'off', ...query })
  expect(await liveView(page)).toEqual({ x: 0, y: 0, zoom })
}

/** The screen point of a flow point while the view is at the origin. */
async function screen(page: Page, x: number, y: number) {
  const origin = await canvasBox(page)
  return { x: origin.x + x * zoom, y: origin.y + y * zoom }
}

describe('dragging cards', { timeout: 120_000 }, () => {
  test('the seed lanes are where the test expects them', async () => {
    const page = await browser.sharedPage()
    await open(page)
    const origin = await canvasBox(page)
    const lanes = displayLanes(basicProject(), new Set(), zoom, origin.height)
    expect(lanes.slice(0, 2).map(({ y, h }) => ({ y, h }))).toEqual([
      { y: laneTop.a, h: 288 },
      { y: laneTop.b, h: 288 },
    ])
    expect(lanes[2].y).toBe(laneTop.c)
  })

  test('a drag into another lane stores start, phase and snapped y in one undo step', async () => {
    const page = await browser.sharedPage()
    await open(page)
    const before = await undoDepth(page)
    const from = await grip(page, 't2')
    // Two days and a bit to the right; from y 40 in the first lane to 50 px below the second lane's top.
    const dx = 2 * grid.dayWidth + 20
    const dy = laneTop.b + 50 - 40
    await drag(page, from, { x: from.x + dx * zoom, y: from.y + dy * zoom })
    const t2 = (await project(page)).tasks.find((task) => task.id === 't2')!
    expect(t2).toMatchObject({ phaseId: 'ph-b', start: '2025-03-08', deadline: '2025-03-09', y: 48, xOffset: 0 })
    expect(await undoDepth(page)).toBe(before + 1)
    // The overlapped card below was pushed down in the same step.
    const t3 = (await project(page)).tasks.find((task) => task.id === 't3')!
    expect(t3.y).toBe(48 + 156 + 12)
    // The card is drawn at its stored place.
    const drawn = await box(page, card('t2'))
    const expected = await screen(page, grid.dateToX('2025-03-08'), laneTop.b + 48)
    expect(drawn.x).toBeCloseTo(expected.x, 0)
    expect(drawn.y).toBeCloseTo(expected.y, 0)
  })

  test('a drop on a locked lane stores nothing and the card returns', async () => {
    const page = await browser.sharedPage()
    await open(page, { locked: 'ph-c' })
    const stored = (await project(page)).tasks
    const before = await undoDepth(page)
    const from = await grip(page, 't2')
    await drag(page, from, { x: from.x + 100, y: from.y + (laneTop.c + 60 - 40) * zoom })
    expect((await project(page)).tasks).toEqual(stored)
    expect(await undoDepth(page)).toBe(before)
    const back = await box(page, card('t2'))
    expect(back.x).toBeCloseTo(from.box.x, 0)
    expect(back.y).toBeCloseTo(from.box.y, 0)
  })

  test('over another card the stack mark shows, leaves with the card and the drop joins the stack', async () => {
    const page = await browser.sharedPage()
    await open(page, { stack: '1' })
    const before = await undoDepth(page)
    const mark = page.locator(`${card('t1')} .post-it[data-stack-drop="true"]`)
    const from = await grip(page, 't2')
    const over = { x: from.x - 200, y: from.y }
    await drag(page, from, over, { release: false })
    expect(await mark.count()).toBe(1)
    expect(await mark.evaluate((el) => getComputedStyle(el, '::after').content)).toBe('"Saml i stak"')
    await page.mouse.move(from.x + 300, from.y + 20, { steps: 8 })
    await frames(page)
    expect(await page.locator('[data-stack-drop]').count()).toBe(0)
    await page.mouse.move(over.x, over.y, { steps: 8 })
    await frames(page)
    expect(await mark.count()).toBe(1)
    await page.mouse.up()
    await frames(page)
    expect(await page.locator('[data-stack-drop]').count()).toBe(0)
    const t2 = (await project(page)).tasks.find((task) => task.id === 't2')!
    expect(t2).toMatchObject({ phaseId: 'ph-a', start: '2025-03-03', deadline: '2025-03-04', y: 28, stackOrder: 29 })
    expect(await undoDepth(page)).toBe(before + 1)
    // t1 is folded into a strip above t2, which carries the stack badge.
    await page.waitForSelector(`${card('t1')} .post-it.stack-compact`)
    expect(await page.locator(`${card('t2')} .post-it.has-stack`).count()).toBe(1)
  })

  test('a closed stack moves as a whole and lands with one start and phase', async () => {
    const page = await browser.sharedPage()
    await open(page, { stack: '1' })
    const strip = await box(page, card('t3'))
    const from = await grip(page, 's1')
    const dx = 2 * grid.dayWidth * zoom
    const dy = -laneTop.b * zoom
    await drag(page, from, { x: from.x + dx, y: from.y + dy }, { release: false })
    const moving = await box(page, card('t3'))
    expect(moving.x - strip.x).toBeCloseTo(dx, 0)
    expect(moving.y - strip.y).toBeCloseTo(dy, 0)
    await page.mouse.up()
    await frames(page)
    const tasks = (await project(page)).tasks
    const pick = (id: string) => {
      const { phaseId, start, deadline, y } = tasks.find((task) => task.id === id)!
      return { phaseId, start, deadline, y }
    }
    expect(pick('t3')).toEqual({ phaseId: 'ph-a', start: '2025-03-07', deadline: '2025-03-10', y: 28 })
    expect(pick('s1')).toEqual({ phaseId: 'ph-a', start: '2025-03-07', deadline: '2025-03-07', y: 200 })
  })

  test('a closed stack dropped on a locked lane goes back with a toast', async () => {
    const page = await browser.sharedPage()
    await open(page, { stack: '1', locked: 'ph-c' })
    const stored = (await project(page)).tasks
    const from = await grip(page, 's1')
    const toasts = await recordToasts(page, '#toast')
    await drag(page, from, { x: from.x + 40, y: from.y + (laneTop.c - laneTop.b + 40) * zoom })
    await expect.poll(toasts).toEqual(['Stakken kan ikke flyttes til en låst eller lukket fase'])
    expect((await project(page)).tasks).toEqual(stored)
    const back = await box(page, card('s1'))
    expect(back.y).toBeCloseTo(from.box.y, 0)
  })

  test('a double-click on an empty lane adds a task there and opens it', async () => {
    const page = await browser.sharedPage()
    await open(page)
    const count = (await project(page)).tasks.length
    const at = await screen(page, grid.dateToX('2025-03-12') + 30, laneTop.b + 100)
    await page.mouse.dblclick(at.x, at.y)
    await page.waitForFunction((n) => window.interactionHarness.store.getState().currentProject()!.tasks.length === n + 1, count)
    const state = await page.evaluate(() => {
      const { taskId, selected } = window.interactionHarness.store.getState()
      return { taskId, selected }
    })
    const added = (await project(page)).tasks.at(-1)!
    expect(added).toMatchObject({ phaseId: 'ph-b', start: '2025-03-12', y: 100 })
    expect(state).toEqual({ taskId: added.id, selected: [added.id] })
  })
})
