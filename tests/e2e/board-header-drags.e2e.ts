import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, useBrowser, type HarnessOptions } from './support/browser'

const browser = useBrowser()
const column = 187
const header = 64

async function openBoard(query: Record<string, string>, options: HarnessOptions = {}): Promise<Page> {
  const page = await browser.sharedPage()
  await openHarness(page, 'board-frame', { ...options, query: { resolution: 'week', ...query } })
  await page.waitForSelector('.timeline-tick')
  await page.waitForSelector('.react-flow__node-task')
  return page
}

function project(page: Page) {
  return page.evaluate(() => {
    const state = window.boardHarness.store.getState()
    return { ...state.currentProject()!, historyLength: state.history.length }
  })
}

function viewport(page: Page) {
  return page.evaluate(() => window.boardHarness.actions!.viewport())
}

async function box(page: Page, selector: string) {
  const found = await page.locator(selector).first().boundingBox()
  if (!found) throw new Error(`${selector} is not shown`)
  return found
}

const centre = (b: { x: number; y: number; width: number; height: number }) => ({ x: b.x + b.width / 2, y: b.y + b.height / 2 })

describe('frozen date header', () => {
  test('stays at the top while the canvas pans down and follows it sideways, tick over column', async () => {
    const page = await openBoard({ height: '900' })
    await page.mouse.move(700, 400)
    await page.mouse.wheel(0, 400)
    await expect.poll(async () => (await viewport(page)).y).toBeLessThan(-100)
    await page.mouse.wheel(500, 0)
    await expect.poll(async () => (await viewport(page)).x).toBeLessThan(-100)
    const view = await viewport(page)
    expect(view.y).toBeLessThan(-100)
    expect(view.x).toBeLessThan(-100)

    const frozen = await box(page, '.timeline-frozen')
    expect(frozen.y).toBe(0)
    expect(frozen.height).toBe(header)

    // A tick's left edge is its day column's left edge: 6 px left of a card starting that day.
    const dayWidth = 160
    const tick = await box(page, '.timeline-tick:nth-child(3)')
    expect(tick.x).toBeCloseTo(column + view.x + 2 * dayWidth * view.zoom, 0)
    const card = await box(page, '.react-flow__node[data-id="t3"]')
    expect(card.x - 6 * view.zoom).toBeCloseTo(tick.x, 0)

    // The phase labels follow the canvas up and down, lane for lane.
    const label = await box(page, '.phase-label:nth-child(2)')
    expect(label.y).toBeCloseTo(header + view.y + 900 * view.zoom, 0)
  })

  test('a control focused outside the view pans the canvas to it; header and column stay in step with the lanes', async () => {
    const page = await openBoard({ height: '900' })
    const pane = await box(page, '.flow-canvas')
    const rowInView = (b: { y: number; height: number }) => b.y >= pane.y - 1 && b.y + b.height <= pane.y + pane.height + 1

    // The last phase lies below the view: focusing its name brings its lane up, label and lane together.
    await page.locator('.phase-name[title="Aflevering"]').focus()
    await expect.poll(async () => (await viewport(page)).y).toBeLessThan(-100)
    expect(await page.evaluate(() => document.querySelector('.phase-frozen')!.scrollTop)).toBe(0)
    const label = await box(page, '.phase-label:nth-child(3)')
    const lane = await box(page, '.react-flow__node[data-id="lane-ph-c"]')
    expect(label.y).toBeCloseTo(lane.y, 0)
    expect(rowInView(await box(page, '.phase-name[title="Aflevering"]'))).toBe(true)
    // Back to the first phase, now above the view, where no scroll reaches: the canvas pans up to it.
    await page.locator('.phase-name[title="Grundlag"]').focus()
    await expect.poll(async () => rowInView(await box(page, '.phase-name[title="Grundlag"]'))).toBe(true)
    expect((await box(page, '.phase-label:nth-child(1)')).y).toBeCloseTo((await box(page, '.react-flow__node[data-id="lane-ph-a"]')).y, 0)
    await page.locator('.phase-name[title="Aflevering"]').focus()

    // The milestone's pin lies right of the view: focusing it pans sideways, and every tick still stands over its column.
    await page.locator('.milestone-pin').focus()
    await expect.poll(async () => (await viewport(page)).x).toBeLessThan(-100)
    expect(await page.evaluate(() => document.querySelector('.timeline-track')!.scrollLeft)).toBe(0)
    const view = await viewport(page)
    const tick = page.locator('.timeline-tick').last()
    const left = await tick.evaluate((element) => parseFloat((element as HTMLElement).style.left))
    expect((await tick.boundingBox())!.x).toBeCloseTo(column + view.x + left * view.zoom, 0)
    const pin = await box(page, '.milestone-pin')
    expect(pin.x).toBeGreaterThanOrEqual(column - 1)
    expect(pin.x + pin.width).toBeLessThanOrEqual(pane.x + pane.width + 1)
  })

  test('labels each tick with the Danish short date and, at week resolution, the week', async () => {
    const page = await openBoard({ weekNumbers: '1' })
    const first = await page.locator('.timeline-tick').first().innerText()
    expect(first).toMatch(/3\.?\s*mar/)
    expect(first).toContain('Uge 10')
  })

  test('shows no week numbers at day resolution, even with the setting on', async () => {
    const page = await openBoard({ weekNumbers: '1', resolution: 'day' })
    expect(await page.locator('.timeline-tick small').count()).toBe(0)
  })

  // 160 px days: 80 px on screen at zoom 0.5, 40 at 0.25, 16 at 0.1.
  test.each([
    ['0.5', ['0px', '160px', '320px']],
    ['0.25', ['0px', '480px', '960px']],
    ['0.1', ['0px', '1120px', '2240px']],
  ])('at zoom %s the first ticks stand at %o', async (zoom, lefts) => {
    const page = await openBoard({ zoom })
    const shown = await page.locator('.timeline-tick').evaluateAll((ticks) => ticks.slice(0, 3).map((tick) => (tick as HTMLElement).style.left))
    expect(shown).toEqual(lefts)
  })
})

describe('day-width handle', () => {
  test('previews while dragged, stores one integer width on release, and one undo restores the default', async () => {
    const page = await openBoard({})
    const before = await project(page)
    expect(before.board.dayWidth).toBeUndefined()
    const handle = centre(await box(page, '.timeline-tick:first-child .day-resize-handle'))
    await page.mouse.move(handle.x, handle.y)
    await page.mouse.down()
    await page.mouse.move(handle.x + 20, handle.y, { steps: 3 })
    await page.mouse.move(handle.x + 40.4, handle.y, { steps: 3 })
    expect(await page.locator('.timeline-tick').nth(1).evaluate((tick) => (tick as HTMLElement).style.left)).toBe('200px')
    expect((await project(page)).board.dayWidth).toBeUndefined()
    await page.mouse.up()

    const after = await project(page)
    expect(after.board.dayWidth).toBe(200)
    expect(after.historyLength).toBe(before.historyLength + 1)

    await page.evaluate(() => window.boardHarness.store.getState().undo())
    const undone = await project(page)
    expect('dayWidth' in undone.board).toBe(false)
    expect(await page.locator('.timeline-tick').nth(1).evaluate((tick) => (tick as HTMLElement).style.left)).toBe('160px')
  })

  test('stops at 100 and 600 px', async () => {
    const page = await openBoard({ zoom: '0.5' })
    const handle = centre(await box(page, '.timeline-tick:first-child .day-resize-handle'))
    await page.mouse.move(handle.x, handle.y)
    await page.mouse.down()
    await page.mouse.move(1270, handle.y, { steps: 4 })
    await page.mouse.up()
    expect((await project(page)).board.dayWidth).toBe(600)
    const narrow = centre(await box(page, '.timeline-tick:first-child .day-resize-handle'))
    await page.mouse.move(narrow.x, narrow.y)
    await page.mouse.down()
    await page.mouse.move(column + 2, narrow.y, { steps: 4 })
    await page.mouse.up()
    expect((await project(page)).board.dayWidth).toBe(100)
  })

  test('a cancelled drag writes nothing and restores the stored width', async () => {
    const page = await openBoard({ dayWidth: '180' })
    const before = await project(page)
    const handle = centre(await box(page, '.timeline-tick:first-child .day-resize-handle'))
    await page.mouse.move(handle.x, handle.y)
    await page.mouse.down()
    await page.mouse.move(handle.x + 60, handle.y, { steps: 3 })
    expect(await page.locator('.timeline-tick').nth(1).evaluate((tick) => (tick as HTMLElement).style.left)).toBe('240px')
    await page.evaluate(() => window.dispatchEvent(new PointerEvent('pointercancel')))
    await page.mouse.up()
    const after = await project(page)
    expect(after.board.dayWidth).toBe(180)
    expect(after.historyLength).toBe(before.historyLength)
    expect(await page.locator('.timeline-tick').nth(1).evaluate((tick) => (tick as HTMLElement).style.left)).toBe('180px')
  })
})

describe('milestone pins', () => {
  // At zoom 0.25 a week-resolution day column is 40 screen px.
  const pin = '.milestone-pin'

  async function dragPin(page: Page, dx: number) {
    const start = centre(await box(page, pin))
    await page.mouse.move(start.x, start.y)
    await page.mouse.down()
    await page.mouse.move(start.x + dx / 2, start.y, { steps: 3 })
    await page.mouse.move(start.x + dx, start.y, { steps: 3 })
    await page.mouse.up()
  }

  test('a drag stores the day under the pin once, and its click does not open the dialog', async () => {
    const page = await openBoard({ zoom: '0.25' }, { motion: 'off' })
    const before = await project(page)
    expect(before.milestones[0].date).toBe('2025-03-14')
    await dragPin(page, -80)
    const after = await project(page)
    expect(after.milestones[0].date).toBe('2025-03-12')
    expect(after.historyLength).toBe(before.historyLength + 1)
    expect(await page.evaluate(() => window.boardHarness.milestoneCalls)).toBe(0)
    expect(await page.locator(pin).getAttribute('data-dragging')).toBe('false')
    // Without motion the pin jumps to the centre of its new column: nine columns of 160 flow px and a half.
    expect(await page.locator(pin).evaluate((element) => (element as HTMLElement).style.left)).toBe('1520px')

    await page.locator(pin).click()
    expect(await page.evaluate(() => window.boardHarness.milestoneCalls)).toBe(1)
  })

  test('a drag past the end stops at the project’s last day and never widens the period', async () => {
    // A day column is 16 screen px at zoom 0.1.
    const page = await openBoard({ zoom: '0.1' })
    await dragPin(page, 400)
    const after = await project(page)
    expect(after.milestones[0].date).toBe('2025-03-30')
    expect(after.end).toBe('2025-03-30')
  })

  test('a press that moves 4 px is a click; the corner button opens the dialog too', async () => {
    const page = await openBoard({ zoom: '0.25' })
    const before = await project(page)
    await dragPin(page, 4)
    expect((await project(page)).historyLength).toBe(before.historyLength)
    expect(await page.evaluate(() => window.boardHarness.milestoneCalls)).toBe(1)
    await page.getByRole('button', { name: 'Vis milepæle' }).click()
    expect(await page.evaluate(() => window.boardHarness.milestoneCalls)).toBe(2)
  })

  test('shows data-dragging while dragged and writes nothing on cancel', async () => {
    const page = await openBoard({ zoom: '0.25' })
    const start = centre(await box(page, pin))
    await page.mouse.move(start.x, start.y)
    await page.mouse.down()
    await page.mouse.move(start.x + 45, start.y, { steps: 4 })
    expect(await page.locator(pin).getAttribute('data-dragging')).toBe('true')
    expect(await page.locator(pin).getAttribute('title')).toMatch(/^Gennemgang · Gennemgang · 15/)
    await page.evaluate(() => window.dispatchEvent(new PointerEvent('pointercancel')))
    await page.mouse.up()
    expect((await project(page)).milestones[0].date).toBe('2025-03-14')
    expect(await page.locator(pin).getAttribute('data-dragging')).toBe('false')
  })

  test('a locked pin does not move, shows its lock and the pointer cursor, and opens the dialog', async () => {
    const page = await openBoard({ zoom: '0.25', lockMilestone: '1' })
    await dragPin(page, -20)
    expect((await project(page)).milestones[0].date).toBe('2025-03-14')
    expect(await page.evaluate(() => window.boardHarness.milestoneCalls)).toBe(1)
    expect(await page.locator(`${pin}.is-locked`).evaluate((element) => getComputedStyle(element).cursor)).toBe('pointer')
  })
})
