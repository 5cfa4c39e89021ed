import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, useBrowser } from './support/browser'
import { settle } from './support/board'

const browser = useBrowser()

// Cards rendered since the last call, by task id; the count starts again from zero.
const takeRenders = (page: Page) =>
  page.evaluate(() => {
    const renders = window.appHarness.cardRenders
    window.appHarness.cardRenders = {}
    return renders
  })

const liveX = (page: Page) =>
  page.locator('.react-flow__viewport').evaluate((el) => new DOMMatrix(getComputedStyle(el).transform).m41)

describe('panning the board', { timeout: 120_000 }, () => {
  test('moves the view and saves it without drawing any card again', async () => {
    // Wide enough, and zoomed out enough, that all six cards of the fixture stay drawn through the pan.
    const page = await browser.newPage({ viewport: { width: 1600, height: 1000 } })
    await openHarness(page, 'app-shell', { motion: 'off', query: { zoom: '0.4' } })
    await page.getByRole('button', { name: 'Harness-projekt' }).click()
    await page.locator('.react-flow__node-task').nth(5).waitFor()
    await settle(page)
    await takeRenders(page)

    const pane = (await page.locator('.react-flow__pane').boundingBox())!
    await page.mouse.move(pane.x + pane.width / 2, pane.y + pane.height / 2)
    const before = await liveX(page)
    for (let step = 0; step < 8; step++) {
      await page.mouse.wheel(40, 0)
      await settle(page)
    }
    // The move ends in a save of the viewport, which draws no card either.
    await page.waitForFunction((x) => {
      const saved = window.appHarness.store.getState().currentProject()?.board.viewport
      return saved !== undefined && saved.x < x
    }, before)
    await settle(page)
    expect(await liveX(page)).toBeLessThan(before)
    expect(await page.locator('.react-flow__node-task').count()).toBe(6)
    expect(await takeRenders(page)).toEqual({})
  })
})
