import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { clickGuardMs } from '../../interface/board/drop'
import { useBrowser } from './support/browser'
import { box, canvasBox, card, dependencies, drag, edgeMiddle, frames, grip, liveView, openInteraction, project, undoDepth } from './support/board-pointer'

const browser = useBrowser()
const slow = 120_000

const open = (page: Page) => openInteraction(page, { zoom: '0.5', motion: 'off' })
const state = (page: Page) =>
  page.evaluate(() => {
    const { selected, taskId } = window.interactionHarness.store.getState()
    return { selected, taskId }
  })

// A rectangle drawn with Shift around the first lane's two cards, which lie inside flow (0, 0)–(840, 230) at zoom 0.5; the
// second lane starts at flow y 288.
async function drawBox(page: Page) {
  const canvas = await box(page, '.flow-canvas')
  await page.keyboard.down('Shift')
  await page.mouse.move(canvas.x + 1, canvas.y + 2)
  await page.mouse.down()
  await page.mouse.move(canvas.x + 420, canvas.y + 115, { steps: 10 })
  await page.mouse.up()
  await page.keyboard.up('Shift')
  await frames(page)
}

async function clickEdge(page: Page, id: string) {
  const at = await edgeMiddle(page, id)
  await page.mouse.click(at.x, at.y)
  await page.locator('.edge-editor').waitFor()
}

describe('selection', () => {
  test(
    'a click selects a card and opens it, Ctrl+click adds one, a pane click closes the panel',
    async () => {
      const page = await browser.sharedPage()
      await open(page)
      const t2 = await grip(page, 't2')
      await page.mouse.click(t2.x, t2.y)
      expect(await state(page)).toEqual({ selected: ['t2'], taskId: 't2' })
      const t4 = await grip(page, 't4')
      await page.keyboard.down('Control')
      await page.mouse.click(t4.x, t4.y)
      await page.keyboard.up('Control')
      expect((await state(page)).selected).toEqual(['t2', 't4'])
      expect(await page.locator('.post-it.is-selected').count()).toBe(2)
      const canvas = await box(page, '.flow-canvas')
      await page.mouse.click(canvas.x + canvas.width - 60, canvas.y + 30)
      expect(await state(page)).toEqual({ selected: [], taskId: null })
    },
    slow,
  )

  test(
    'a Ctrl+click that takes a card out leaves the others selected, and Delete deletes them and keeps that card',
    async () => {
      const page = await browser.sharedPage()
      await open(page)
      const ids = ['t2', 't4', 't5']
      const tasks = (await project(page)).tasks.length
      await page.keyboard.down('Control')
      for (const id of [...ids, 't4']) {
        const at = await grip(page, id)
        await page.mouse.click(at.x, at.y)
      }
      await page.keyboard.up('Control')
      expect(await state(page)).toEqual({ selected: ['t2', 't5'], taskId: 't5' })
      expect(await page.locator('.post-it.is-selected').count()).toBe(2)
      await page.keyboard.press('Delete')
      await frames(page)
      const left = (await project(page)).tasks.map((task) => task.id)
      expect(left).toHaveLength(tasks - 2)
      expect(left).toContain('t4')
      expect(left).not.toContain('t2')
      expect(left).not.toContain('t5')
    },
    slow,
  )

  test(
    'Shift and a drag on the pane select the cards inside the box',
    async () => {
      const page = await browser.sharedPage()
      await open(page)
      await drawBox(page)
      expect([...(await state(page)).selected].sort()).toEqual(['t1', 't2'])
    },
    slow,
  )

  test(
    'inside a rectangle drawn with Shift, Ctrl+click takes a boxed card out and adds one outside; a drag of a boxed card moves them all',
    async () => {
      const page = await browser.sharedPage()
      await open(page)
      // Found while nothing lies over the cards.
      const [t1, t4] = [await grip(page, 't1'), await grip(page, 't4')]
      const boxFirstLane = async () => {
        await drawBox(page)
        expect([...(await state(page)).selected].sort()).toEqual(['t1', 't2'])
        expect(await page.locator('.react-flow__nodesselection-rect').count()).toBe(1)
      }
      const ctrlClick = async (at: { x: number; y: number }) => {
        await page.keyboard.down('Control')
        await page.mouse.click(at.x, at.y)
        await page.keyboard.up('Control')
        await frames(page)
      }
      await boxFirstLane()
      await ctrlClick(t1)
      expect((await state(page)).selected).toEqual(['t2'])
      await ctrlClick(t4)
      expect((await state(page)).selected).toEqual(['t2', 't4'])

      await boxFirstLane()
      const before = await undoDepth(page)
      await drag(page, t1, { x: t1.x + 160, y: t1.y })
      const starts = (await project(page)).tasks.filter((task) => task.id === 't1' || task.id === 't2').map((task) => task.start)
      // Two days at zoom 0.5, for both.
      expect(starts).toEqual(['2025-03-05', '2025-03-08'])
      expect(await undoDepth(page)).toBe(before + 1)
      expect([...(await state(page)).selected].sort()).toEqual(['t1', 't2'])
    },
    slow,
  )

  test(
    'letting go of a dragged card does not open it; a click a moment later does',
    async () => {
      // The moment runs on the page's clock.
      const page = await browser.newPage()
      await page.clock.install()
      await open(page)
      const from = await grip(page, 't4')
      await drag(page, from, { x: from.x + 80, y: from.y })
      expect((await state(page)).taskId).toBeNull()
      const moved = await grip(page, 't4')
      await page.clock.fastForward(clickGuardMs)
      await page.mouse.click(moved.x, moved.y)
      expect((await state(page)).taskId).toBe('t4')
    },
    slow,
  )
})

describe('edge keys', () => {
  test(
    'Delete with an edge selected removes only that edge, even with cards selected, and Ctrl+Z brings it back',
    async () => {
      const page = await browser.sharedPage()
      await open(page)
      await clickEdge(page, 'd2')
      await page.evaluate(() => window.interactionHarness.store.setState({ selected: ['t3', 't5'] }))
      const tasks = (await project(page)).tasks.length
      await page.keyboard.press('Delete')
      await frames(page)
      expect((await dependencies(page)).map((entry) => entry.id)).toEqual(['d1', 'd3', 'd4'])
      expect((await project(page)).tasks.length).toBe(tasks)
      expect(await page.evaluate(() => window.interactionHarness.shellDeletes)).toBe(0)
      expect(await page.locator('.edge-editor').count()).toBe(0)
      await page.keyboard.press('Control+z')
      await frames(page)
      expect((await dependencies(page)).map((entry) => entry.id)).toEqual(['d1', 'd2', 'd3', 'd4'])
      // Without a selected edge Delete is the shell's again.
      await page.keyboard.press('Delete')
      expect(await page.evaluate(() => window.interactionHarness.shellDeletes)).toBe(1)
    },
    slow,
  )

  test(
    'a focused line is picked by Enter like a click, and Delete then hands the focus to its first card',
    async () => {
      const page = await browser.sharedPage()
      await open(page)
      await page.evaluate(() => window.interactionHarness.store.setState({ selected: ['t5'], taskId: 't5' }))
      await page.locator('.react-flow__edge[data-id="d2"]').focus()
      expect(await page.locator('.react-flow__edge[data-id="d2"]').getAttribute('aria-describedby')).toBeTruthy()
      const description = await page.evaluate(() => document.getElementById(document.activeElement!.getAttribute('aria-describedby')!)?.textContent)
      expect(description).toContain('Enter')
      expect(description).not.toContain('Press')
      await page.keyboard.press('Enter')
      await page.locator('.edge-editor').waitFor()
      expect(await state(page)).toEqual({ selected: [], taskId: null })
      await page.keyboard.press('Delete')
      await frames(page)
      expect((await dependencies(page)).map((entry) => entry.id)).toEqual(['d1', 'd3', 'd4'])
      expect(await page.evaluate(() => document.activeElement?.closest('.react-flow__node-task')?.getAttribute('data-id'))).toBe('t3')
      await page.keyboard.press('Control+z')
      await frames(page)
      expect((await dependencies(page)).map((entry) => entry.id)).toEqual(['d1', 'd2', 'd3', 'd4'])
    },
    slow,
  )

  test(
    'Escape clears the edge; with a dialog open Delete leaves it alone',
    async () => {
      const page = await browser.sharedPage()
      await open(page)
      await clickEdge(page, 'd1')
      await page.keyboard.press('Escape')
      expect(await page.locator('.edge-editor').count()).toBe(0)
      await clickEdge(page, 'd1')
      await page.locator('#open-dialog').click()
      await page.locator('#dialog').waitFor()
      await page.keyboard.press('Delete')
      expect((await dependencies(page)).map((entry) => entry.id)).toEqual(['d1', 'd2', 'd3', 'd4'])
      expect(await page.locator('.edge-editor').count()).toBe(1)
    },
    slow,
  )
})

describe('Space', () => {
  test(
    'Space toggles a checkbox on a card, in the task panel and in a dialog, and types in a field',
    async () => {
      const page = await browser.sharedPage()
      await open(page)
      await page.locator(`${card('t2')} .note-check`).focus()
      await page.keyboard.press('Space')
      await frames(page)
      expect((await project(page)).tasks.find((task) => task.id === 't2')?.status).toBe('completed')

      await page.locator('#open-panel').click()
      await page.locator('#panel-check').focus()
      await page.keyboard.press('Space')
      expect(await page.locator('#panel-check').getAttribute('data-state')).toBe('checked')
      await page.locator('#panel-field').focus()
      await page.keyboard.type('a b')
      expect(await page.locator('#panel-field').inputValue()).toBe('a b')

      await page.locator('#open-dialog').click()
      await page.locator('#dialog-check').focus()
      await page.keyboard.press('Space')
      expect(await page.locator('#dialog-check').getAttribute('data-state')).toBe('checked')
    },
    slow,
  )

  test(
    'Space elsewhere is taken for panning: its default is prevented',
    async () => {
      const page = await browser.sharedPage()
      await open(page)
      await page.locator(`${card('t4')} .post-it`).focus()
      const prevented = await page.evaluate(() => {
        const event = new KeyboardEvent('keydown', { code: 'Space', key: ' ', bubbles: true, cancelable: true })
        document.activeElement!.dispatchEvent(event)
        window.dispatchEvent(new KeyboardEvent('keyup', { code: 'Space', key: ' ' }))
        return event.defaultPrevented
      })
      expect(prevented).toBe(true)
    },
    slow,
  )
})

describe('focus', () => {
  test(
    'a control on a card that the canvas edge clips is panned into view when Tab reaches it, and a click pans nothing',
    async () => {
      const page = await browser.sharedPage()
      await openInteraction(page, { zoom: '1.5', motion: 'off' })
      const canvas = await canvasBox(page)
      // Pan so that the first card's top runs under the canvas's upper edge.
      const t1 = await box(page, `${card('t1')} .post-it`)
      await page.mouse.move(canvas.x + canvas.width / 2, canvas.y + canvas.height / 2)
      await page.mouse.wheel(0, (t1.y - canvas.y + 70) * 2)
      await expect.poll(async () => (await box(page, `${card('t1')} .post-it`)).y).toBeLessThan(canvas.y - 50)
      const before = await liveView(page)
      await page.locator(`${card('t1')} .post-it`).click({ position: { x: 30, y: t1.height - 12 } })
      expect(await liveView(page)).toEqual(before)
      await page.keyboard.press('Escape')
      for (let presses = 0; presses < 4 && !(await page.evaluate(() => document.activeElement?.classList.contains('note-check'))); presses++) {
        await page.keyboard.press('Tab')
      }
      expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Afslut Afklar rammer')
      await expect.poll(async () => (await box(page, `${card('t1')} .note-check`)).y).toBeGreaterThanOrEqual(canvas.y - 0.5)
    },
    slow,
  )
})
