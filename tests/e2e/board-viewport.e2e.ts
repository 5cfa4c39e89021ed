import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { minimapTarget, nextZoomStep } from '../../interface/board/viewport'
import { useBrowser } from './support/browser'
import { liveView, openBoard, paneOrigin, settle, storedProject, undoDepth, waitSaved } from './support/board'
import { stopClock } from './support/clock'

const browser = useBrowser()

const zoomLabel = (page: Page) => page.locator('.zoom-value').textContent()
// Counts the wheel events that reached the page; one counted has been through every listener.
const countWheels = (page: Page) =>
  page.evaluate(() => {
    const counter = window as unknown as { wheels: number }
    counter.wheels = 0
    window.addEventListener('wheel', () => (counter.wheels += 1), { capture: true })
  })
const waitLabel = (page: Page, text: string) =>
  page.waitForFunction((expected) => document.querySelector('.zoom-value')?.textContent === expected, text)

describe('zoom controls', () => {
  test('the buttons walk the zoom steps, the label shows the percentage, each step is saved without undo', async () => {
    const page = await browser.sharedPage()
    await openBoard(page)
    expect(await zoomLabel(page)).toBe('100%')
    for (const [button, label] of [
      ['Zoom ind', '125%'],
      ['Zoom ind', '150%'],
      ['Zoom ud', '125%'],
      ['Zoom ud', '100%'],
      ['Zoom ud', '75%'],
    ]) {
      await page.getByRole('button', { name: button, exact: true }).click()
      await waitLabel(page, label)
    }
    expect((await waitSaved(page)).zoom).toBe(0.75)
    expect(await undoDepth(page)).toBe(0)
    await page.getByRole('button', { name: 'Nulstil zoom til 100%' }).click()
    await waitLabel(page, '100%')
    expect(await waitSaved(page)).toEqual({ x: 0, y: 0, zoom: 1 })
  })

  test('quick clicks step on from the pending target', async () => {
    const page = await browser.sharedPage()
    await openBoard(page)
    const zoomIn = page.getByRole('button', { name: 'Zoom ind', exact: true })
    await zoomIn.click()
    await zoomIn.click()
    await zoomIn.click()
    await waitLabel(page, '175%')
    expect((await waitSaved(page)).zoom).toBe(1.75)
  })

  test('a wheel over the controls zooms the board', async () => {
    const page = await browser.sharedPage()
    await openBoard(page, {}, { motion: 'off' })
    const box = (await page.locator('.board-controls').boundingBox())!
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2)
    await page.mouse.wheel(0, 500)
    await waitLabel(page, `${Math.round(Math.exp(-0.3) * 100)}%`)
  })
})

describe('Ctrl and the wheel', () => {
  test('zoom the board, not the page, and add no undo entry', async () => {
    const page = await browser.sharedPage()
    await openBoard(page)
    await page.evaluate(() => {
      window.addEventListener('wheel', (event) => setTimeout(() => ((window as unknown as { wheelPrevented: boolean }).wheelPrevented = event.defaultPrevented)), {
        capture: true,
      })
    })
    const pane = await paneOrigin(page)
    await page.mouse.move(pane.x + 400, pane.y + 300)
    await page.keyboard.down('Control')
    await page.mouse.wheel(0, 50)
    await page.keyboard.up('Control')
    const expected = Math.exp(-0.4)
    await waitLabel(page, `${Math.round(expected * 100)}%`)
    const saved = await waitSaved(page)
    expect(saved.zoom).toBeCloseTo(expected, 6)
    expect(await page.evaluate(() => (window as unknown as { wheelPrevented: boolean }).wheelPrevented)).toBe(true)
    expect(await page.evaluate(() => window.visualViewport?.scale)).toBe(1)
    expect(await undoDepth(page)).toBe(0)
  })

  test('over the minimap Ctrl+wheel neither zooms the board nor the page', async () => {
    // A zoom would run on the page's clock, which the test runs past any zoom's end once the wheel has reached the page.
    const page = await browser.newPage()
    await page.clock.install()
    await openBoard(page, {}, { motion: 'off' })
    await countWheels(page)
    const before = await liveView(page)
    const box = (await page.locator('.board-minimap').boundingBox())!
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2)
    await stopClock(page)
    await page.keyboard.down('Control')
    await page.mouse.wheel(0, 100)
    await page.keyboard.up('Control')
    await page.waitForFunction(() => (window as unknown as { wheels: number }).wheels === 1)
    await page.clock.runFor(1000)
    expect(await liveView(page)).toEqual(before)
    expect(await zoomLabel(page)).toBe('100%')
    expect(await page.evaluate(() => window.visualViewport?.scale)).toBe(1)
  })

  test('a plain wheel pans; the view survives a reload', async () => {
    const page = await browser.sharedPage()
    await openBoard(page)
    const pane = await paneOrigin(page)
    await page.mouse.move(pane.x + 400, pane.y + 300)
    await page.mouse.wheel(0, 200)
    await page.mouse.wheel(0, 200)
    await page.keyboard.down('Shift')
    await page.mouse.wheel(0, 300)
    await page.keyboard.up('Shift')
    const saved = await waitSaved(page)
    expect(saved.zoom).toBe(1)
    expect(saved.x).toBeLessThan(0)
    expect(saved.y).toBeLessThan(0)
    expect(await undoDepth(page)).toBe(0)
    await page.reload()
    await page.waitForSelector('.react-flow__node-lane')
    await settle(page)
    expect(await liveView(page)).toEqual(saved)
  })
})

describe('minimap', () => {
  test('a press moves the view there, and a drag follows the pointer', async () => {
    const page = await browser.sharedPage()
    await openBoard(page)
    const svg = page.locator('.board-minimap svg')
    const box = (await svg.boundingBox())!
    const [, , width, height] = (await svg.getAttribute('viewBox'))!.split(' ').map(Number)
    const pane = await paneOrigin(page)
    const expectedAt = (x: number, y: number) =>
      minimapTarget({ x, y }, { left: box.x, top: box.y, width: box.width, height: box.height }, { width, height }, pane, 1)

    const at = { x: box.x + box.width * 0.6, y: box.y + box.height * 0.3 }
    await page.mouse.click(at.x, at.y)
    const first = await waitSaved(page)
    const target = expectedAt(at.x, at.y)
    expect(first.x).toBeCloseTo(target.x, 0)
    expect(first.y).toBeCloseTo(target.y, 0)
    expect(first.x).toBeLessThan(0)

    // inside the box's rounded corners
    await page.mouse.move(box.x + 10, box.y + 10)
    await page.mouse.down()
    await page.mouse.move(box.x + box.width - 10, box.y + box.height - 10, { steps: 4 })
    await page.mouse.up()
    const corner = expectedAt(box.x + box.width - 10, box.y + box.height - 10)
    const last = await waitSaved(page)
    expect(last.x).toBeCloseTo(corner.x, 0)
    expect(last.y).toBeCloseTo(corner.y, 0)
    // the far corner of the canvas, not beyond it
    expect(last.x).toBeCloseTo(pane.width - width, 0)
    expect(last.y).toBeCloseTo(pane.height - height, 0)
    expect(await undoDepth(page)).toBe(0)
  })
})

describe('fitting', () => {
  test('with no card shown, fit and zoom to the selection leave the view as it is', async () => {
    // A move would run on the page's clock, which the test runs past any move's end.
    const page = await browser.newPage()
    await page.clock.install()
    await openBoard(page, { zoom: '0.75' })
    await page.evaluate(() => window.boardHarness.store.setState({ query: 'ingen kort hedder sådan' }))
    await page.waitForFunction(() => document.querySelectorAll('.react-flow__node-task').length === 0)
    const before = await liveView(page)
    await stopClock(page)
    await page.getByRole('button', { name: 'Tilpas board' }).click()
    await page.getByRole('button', { name: 'Zoom til valgte' }).click()
    await page.evaluate(() => {
      window.boardHarness.actions!.fit()
      window.boardHarness.actions!.zoomSelected()
    })
    await page.clock.runFor(1000)
    expect(await liveView(page)).toEqual(before)
    expect(await zoomLabel(page)).toBe('75%')
  })

  test('a zoom interrupted by a fit counts as stopped: the fitted view is saved and the next step starts from it', async () => {
    // Both moves run on the page's clock, run past their ends: the interrupted zoom has had every chance to go on.
    const page = await browser.newPage()
    await page.clock.install()
    await openBoard(page)
    await stopClock(page)
    // in one task, so the zoom is still running when the fit starts
    await page.evaluate(() => {
      document.querySelector<HTMLButtonElement>('button[aria-label="Zoom ind"]')!.click()
      window.boardHarness.actions!.fit()
    })
    await page.clock.runFor(1000)
    const fitted = await waitSaved(page)
    await page.clock.runFor(1000)
    const live = await liveView(page)
    expect(live.zoom).toBeCloseTo(fitted.zoom, 5)
    expect(fitted.zoom).not.toBe(1.25)
    await page.getByRole('button', { name: 'Zoom ind', exact: true }).click()
    await page.clock.runFor(1000)
    const stepped = nextZoomStep(fitted.zoom, 1)
    await waitLabel(page, `${Math.round(stepped * 100)}%`)
    expect((await waitSaved(page)).zoom).toBe(stepped)
  })

  test('the shell’s fit frames every shown card and keeps the origin pinned', async () => {
    const page = await browser.sharedPage()
    await openBoard(page, {}, { motion: 'off' })
    await page.evaluate(() => window.boardHarness.actions!.fit())
    const view = await waitSaved(page)
    expect(view.x).toBeLessThanOrEqual(0)
    expect(view.y).toBeLessThanOrEqual(0)
    expect(view.zoom).toBeLessThan(1)
    expect((await storedProject(page)).board.viewport).toEqual(view)
  })
})
