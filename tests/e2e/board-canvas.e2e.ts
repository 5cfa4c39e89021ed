import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { boardGrid } from '../../interface/model/geometry'
import { stackLayout } from '../../interface/model/stacks'
import { basicProject } from '../harness/pages/board-fixtures'
import { useBrowser } from './support/browser'
import { liveView, openBoard, paneOrigin, settle } from './support/board'
import { displayLanes } from '../../interface/board/working-copy'
import { todayLineX, deadlineLineX } from '../../interface/board/viewport'

const browser = useBrowser({ context: { timezoneId: 'Europe/Copenhagen' } })

const cardIds = (page: Page) => page.locator('.react-flow__node-task').evaluateAll((els) => els.map((el) => el.getAttribute('data-id')).sort())
const edgeIds = (page: Page) =>
  page.locator('.react-flow__edge').evaluateAll((els) => els.map((el) => el.getAttribute('data-id')).sort())

describe('cards, lanes and edges', () => {
  test('cards stand at their day and lane, in the size of their duration', async () => {
    const page = await browser.sharedPage()
    await openBoard(page, { zoom: '0.25' })
    const project = basicProject()
    const grid = boardGrid(project)
    const { height } = await paneOrigin(page)
    const lanes = displayLanes(project, new Set(), 0.25, height)
    const layouts = stackLayout(project)
    const origin = await paneOrigin(page)
    const view = await liveView(page)
    expect(view).toEqual({ x: 0, y: 0, zoom: 0.25 })
    for (const task of project.tasks) {
      const lane = lanes.find((entry) => entry.id === task.phaseId)!
      const box = await page.locator(`.react-flow__node-task[data-id="${task.id}"]`).boundingBox()
      expect(box, task.id).not.toBeNull()
      expect(box!.x - origin.x).toBeCloseTo(grid.dateToX(task.start) * 0.25, 0)
      expect(box!.y - origin.y).toBeCloseTo((lane.y + layouts.get(task.id)!.y) * 0.25, 0)
      expect(box!.width).toBeCloseTo(grid.cardWidth(task) * 0.25, 0)
      expect(box!.height).toBeCloseTo(task.height * 0.25, 0)
    }
    const laneBoxes = await page.locator('.react-flow__node-lane').evaluateAll((els) => els.map((el) => el.getAttribute('data-id')))
    expect(laneBoxes).toEqual(['lane-ph-a', 'lane-ph-b', 'lane-ph-c'])
    // the last lane reaches the bottom of the pane
    const last = (await page.locator('.react-flow__node-lane[data-id="lane-ph-c"]').boundingBox())!
    expect(last.y + last.height).toBeCloseTo(origin.y + origin.height, 0)
  })

  test('on a canvas narrower than the pane the lanes still reach its right edge', async () => {
    const page = await browser.sharedPage()
    await openBoard(page, { zoom: '0.1' })
    const origin = await paneOrigin(page)
    for (const lane of await page.locator('.lane-bg').all()) {
      const box = (await lane.boundingBox())!
      expect(box.x + box.width).toBeGreaterThanOrEqual(origin.x + origin.width - 1)
    }
    // the canvas itself is far narrower: 28 days of 160 px at 10 %
    expect(28 * 160 * 0.1).toBeLessThan(origin.width / 2)
  })

  test('edges are drawn by type: related dashed, all with a closed arrow', async () => {
    const page = await browser.sharedPage()
    await openBoard(page, { zoom: '0.25' })
    expect(await edgeIds(page)).toEqual(['d1', 'd2', 'd3', 'd4'])
    const styles = await page.locator('.react-flow__edge-path').evaluateAll((paths) =>
      paths.map((path) => ({
        id: path.closest('.react-flow__edge')!.getAttribute('data-id'),
        dash: (path as SVGPathElement).style.strokeDasharray,
        stroke: (path as SVGPathElement).style.stroke,
        width: (path as SVGPathElement).style.strokeWidth,
        marker: path.getAttribute('marker-end'),
      })),
    )
    for (const style of styles) {
      expect(style.dash, style.id!).toBe(style.id === 'd3' ? '5, 5' : '')
      expect(style.stroke).toBe('rgb(164, 164, 181)')
      expect(style.width).toBe('1.5')
      expect(style.marker).toMatch(/^url\(.*arrowclosed/)
    }
    expect(await page.locator('.react-flow__edge-text').count()).toBe(0)
  })

  test('a search hides the cards it does not match and their edges', async () => {
    const page = await browser.sharedPage()
    await openBoard(page, { zoom: '0.25' })
    expect(await cardIds(page)).toEqual(['t1', 't2', 't3', 't4', 't5', 't6'])
    await page.evaluate(() => window.boardHarness.store.setState({ query: 'Skitser' }))
    await page.waitForFunction(() => document.querySelectorAll('.react-flow__node-task').length === 1)
    expect(await cardIds(page)).toEqual(['t3'])
    expect(await edgeIds(page)).toEqual([])
    await page.evaluate(() => window.boardHarness.store.setState({ query: '' }))
    await page.waitForFunction(() => document.querySelectorAll('.react-flow__node-task').length === 6)
    await page.evaluate(() => {
      const { store } = window.boardHarness
      store.setState({ filter: { ...store.getState().filter, phase: 'ph-c' } })
    })
    await page.waitForFunction(() => document.querySelectorAll('.react-flow__node-task').length === 2)
    expect(await cardIds(page)).toEqual(['t5', 't6'])
    expect(await edgeIds(page)).toEqual(['d4'])
  })

  test('in chain mode only the selection and its linked cards show', async () => {
    const page = await browser.sharedPage()
    await openBoard(page, { zoom: '0.25', chain: '1', select: 't6' })
    expect(await cardIds(page)).toEqual(['t1', 't3', 't5', 't6'])
    expect(await edgeIds(page)).toEqual(['d1', 'd2', 'd4'])
  })
})

describe('today and deadline lines', () => {
  test('the today line stands in its day at the time of day, with the local time as its title', async () => {
    const page = await browser.newPage()
    await page.clock.setFixedTime(new Date('2025-03-12T18:00:00+01:00'))
    await openBoard(page, { zoom: '0.5' })
    const grid = boardGrid(basicProject())
    const origin = await paneOrigin(page)
    const line = page.locator('.today-line')
    const box = (await line.boundingBox())!
    expect(box.x - origin.x).toBeCloseTo(todayLineX(grid, '2025-03-12', 0.75, { x: 0, y: 0, zoom: 0.5 }), 0)
    expect(box.height).toBeCloseTo(origin.height, 0)
    expect(await line.locator('span').textContent()).toBe('I dag')
    expect(await line.locator('span').getAttribute('title')).toBe('18.00')
    const deadline = (await page.locator('.deadline-line').boundingBox())!
    expect(deadline.x - origin.x).toBeCloseTo(deadlineLineX(grid, '2025-03-30', { x: 0, y: 0, zoom: 0.5 }), 0)
  })

  test('outside the project period there is no today line, but the deadline line stays', async () => {
    const page = await browser.newPage()
    await page.clock.setFixedTime(new Date('2025-04-02T09:00:00+02:00'))
    await openBoard(page)
    expect(await page.locator('.today-line').count()).toBe(0)
    expect(await page.locator('.deadline-line').count()).toBe(1)
  })

  test('the line moves on with the clock', async () => {
    const page = await browser.newPage()
    await page.clock.install({ time: new Date('2025-03-12T23:59:50+01:00') })
    await openBoard(page, { zoom: '0.5' })
    const before = (await page.locator('.today-line').boundingBox())!.x
    await page.clock.runFor(15_000)
    await settle(page)
    const after = (await page.locator('.today-line').boundingBox())!.x
    // midnight passed: the line jumped from the end of 12 March to the start of 13 March
    expect(after - before).toBeCloseTo((5 / 86_400) * 160 * 0.5 + (10 / 86_400) * 160 * 0.5, 0)
  })
})

describe('overlays', () => {
  test('an empty project shows its empty state, which asks for a first phase', async () => {
    const page = await browser.sharedPage()
    await openBoard(page, { seed: 'empty' })
    const empty = page.locator('.board-empty')
    expect(await empty.locator('h2').textContent()).toBe('Giv dit projekt en retning')
    expect(await empty.locator('p').textContent()).toBe('Opret din første fase, og placér opgaver på tidslinjen.')
    expect(await page.locator('.react-flow__node').count()).toBe(0)
    await empty.getByRole('button', { name: 'Opret første fase' }).click()
    expect(await page.evaluate(() => window.boardHarness.phaseCalls)).toEqual([null])
    // the controls still work over an empty canvas
    await page.getByRole('button', { name: 'Zoom ind' }).click()
    await page.waitForFunction(() => document.querySelector('.zoom-value')?.textContent === '125%')
  })

  test('focus mode hides the controls and the minimap', async () => {
    const page = await browser.sharedPage()
    await openBoard(page, { focus: '1' })
    expect(await page.locator('.board-controls').count()).toBe(0)
    expect(await page.locator('.board-minimap').count()).toBe(0)
    const other = await browser.newPage()
    await openBoard(other)
    expect(await other.locator('.board-controls').count()).toBe(1)
    expect(await other.locator('.board-minimap').count()).toBe(1)
  })

  test('the grid setting draws the dot grid, and it shows through the lanes', async () => {
    const page = await browser.sharedPage()
    await openBoard(page)
    expect(await page.locator('.react-flow__background').count()).toBe(1)
    const laneFill = await page.locator('.lane-bg').first().evaluate((el) => getComputedStyle(el).backgroundColor)
    expect(laneFill).toMatch(/^color\(srgb .* \/ 0\.09\)$|rgba\(.*, 0\.09\)$/)
    const plain = await browser.newPage()
    await openBoard(plain, { grid: '0' })
    expect(await plain.locator('.react-flow__background').count()).toBe(0)
  })

  test('a still right-click on the empty canvas opens the canvas menu; its entries reach the shell', async () => {
    const page = await browser.sharedPage()
    await openBoard(page)
    const origin = await paneOrigin(page)
    // below the cards of the last lane, left of the minimap
    await page.mouse.click(origin.x + 700, origin.y + origin.height - 120, { button: 'right' })
    const menu = page.locator('[role=menu]')
    await page.waitForFunction(() => !document.querySelector('[role=menu]')?.parentElement?.hasAttribute('inert'))
    expect(await menu.getByRole('menuitem').allTextContents()).toEqual(['Ny opgave N', 'Ny fase', 'Ny milepæl'])
    await menu.getByRole('menuitem', { name: 'Ny milepæl' }).click()
    expect(await page.evaluate(() => window.boardHarness.milestoneCalls)).toBe(1)
  })

  test('cards and lanes are no tab stops', async () => {
    const page = await browser.sharedPage()
    await openBoard(page)
    const focusable = await page.locator('.react-flow__node[tabindex]').count()
    expect(focusable).toBe(0)
  })
})
