import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { useBrowser } from './support/browser'
import { box, liveView, openInteraction, project } from './support/board-pointer'
import { stopClock } from './support/clock'

const browser = useBrowser()
const slow = 120_000

const open = (page: Page) => openInteraction(page, { zoom: '0.5', motion: 'off' })
const call = (page: Page, name: 'fit' | 'zoomSelected' | 'addAtCenter') =>
  page.evaluate((action) => window.interactionHarness.actions![action](), name)

// The view once the page's clock has run past the longest move (zoomSelected animates 220 ms whatever the animations setting).
async function settled(page: Page) {
  await page.clock.runFor(1000)
  return liveView(page)
}

describe('board actions', () => {
  test(
    'fit frames every card and zoomSelected the selected one; with nothing to frame the view stays',
    async () => {
      const page = await browser.newPage()
      await page.clock.install()
      await open(page)
      await stopClock(page)
      const start = await liveView(page)
      expect(start).toEqual({ x: 0, y: 0, zoom: 0.5 })

      await page.evaluate(() => window.interactionHarness.store.setState({ selected: [] }))
      await call(page, 'zoomSelected')
      expect(await settled(page)).toEqual(start)

      await call(page, 'fit')
      const fitted = await settled(page)
      expect(fitted).not.toEqual(start)
      expect(fitted.zoom).toBeLessThan(0.5)

      await page.evaluate(() => window.interactionHarness.store.setState({ selected: ['t4'] }))
      await call(page, 'zoomSelected')
      const zoomed = await settled(page)
      expect(zoomed.zoom).toBeGreaterThan(fitted.zoom)
      // The selected card ends inside the canvas.
      const canvas = await box(page, '.flow-canvas')
      const t4 = await box(page, '.react-flow__node-task[data-id="t4"]')
      expect(t4.x).toBeGreaterThanOrEqual(canvas.x)
      expect(t4.x + t4.width).toBeLessThanOrEqual(canvas.x + canvas.width + 1)

      // A search that hides every card leaves fit with nothing to frame.
      await page.evaluate(() => window.interactionHarness.store.setState({ query: 'ingen kort hedder sådan' }))
      await page.waitForFunction(() => document.querySelectorAll('.react-flow__node-task').length === 0)
      await call(page, 'fit')
      expect(await settled(page)).toEqual(zoomed)
    },
    slow,
  )

  test(
    'viewport reports the live view and the size of the canvas element, not of the whole board',
    async () => {
      const page = await browser.sharedPage()
      await open(page)
      const snapshot = await page.evaluate(() => window.interactionHarness.actions!.viewport())
      const canvas = await box(page, '.flow-canvas')
      const shell = await box(page, '.board-shell')
      expect(snapshot).toEqual({ x: 0, y: 0, zoom: 0.5, width: canvas.width, height: canvas.height })
      expect(shell.width - canvas.width).toBe(187)
      expect(shell.height - canvas.height).toBe(64)
    },
    slow,
  )

  test(
    'addAtCenter adds a task in the lane under the centre of the board',
    async () => {
      const page = await browser.sharedPage()
      await open(page)
      const count = (await project(page)).tasks.length
      await call(page, 'addAtCenter')
      const tasks = (await project(page)).tasks
      expect(tasks.length).toBe(count + 1)
      // The board's centre (640, 400) is flow (906, 672) at zoom 0.5: the third lane, 96 px below its top.
      expect(tasks.at(-1)).toMatchObject({ phaseId: 'ph-c', y: 96 })
    },
    slow,
  )
})
