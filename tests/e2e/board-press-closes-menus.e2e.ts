import { describe, expect, test } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { typingPauseMs } from '../../interface/kit/menu-typing'
import type { Project } from '../../interface/model/schema'
import { openHarness, useBrowser } from './support/browser'
import { liveView, settle } from './support/board'

const browser = useBrowser({ context: { viewport: { width: 1600, height: 1000 } } })

const createMenu = (label: string) => (page: Page) => page.getByRole('dialog', { name: `${label} · opret-menu` })

const menus: { name: string; trigger: (page: Page) => Locator; menu: (page: Page) => Locator }[] = [
  { name: 'a phase’s "Tilføj opgave"', trigger: (page) => page.locator('.phase-label .phase-add').first(), menu: createMenu('Tilføj opgave') },
  { name: '"Ny fase"', trigger: (page) => page.locator('.new-phase'), menu: createMenu('Ny fase') },
  { name: 'the header’s "Ny opgave"', trigger: (page) => page.getByRole('button', { name: 'Ny opgave', exact: true }), menu: createMenu('Ny opgave') },
  { name: 'the toolbar’s "Filter"', trigger: (page) => page.locator('.toolbar-tools').getByRole('button', { name: 'Filter' }), menu: (page) => page.locator('.filter-menu') },
]

/** A point of the empty pane that no card, lane control or open menu covers. */
async function emptyPane(page: Page): Promise<{ x: number; y: number }> {
  const point = await page.evaluate(() => {
    const pane = document.querySelector('.react-flow__pane')!.getBoundingClientRect()
    for (let y = pane.bottom - 40; y > pane.top + 40; y -= 20) {
      for (let x = pane.right - 200; x > pane.left + 40; x -= 20) {
        if (document.elementFromPoint(x, y)?.classList.contains('react-flow__pane')) return { x, y }
      }
    }
    return null
  })
  if (!point) throw new Error('no empty pane in view')
  return point
}

/** A point where a press lands on one of `selector`'s elements, not on an open menu or anything over them. */
async function pointOn(page: Page, selector: string): Promise<{ x: number; y: number }> {
  const point = await page.evaluate((selector) => {
    for (const element of document.querySelectorAll(selector)) {
      const box = element.getBoundingClientRect()
      for (let y = box.top + box.height / 2; y < box.bottom; y += 4) {
        for (let x = box.left + box.width / 2; x < box.right; x += 4) {
          const hit = document.elementFromPoint(x, y)
          if (hit && element.contains(hit)) return { x, y }
        }
      }
    }
    return null
  }, selector)
  if (!point) throw new Error(`no ${selector} in view`)
  return point
}

const taskCount = (page: Page) => page.evaluate(() => (window.appHarness.store.getState().currentProject() as Project).tasks.length)

describe('a press on the empty board is a press outside the open menus', () => {
  test.each(menus)('$name closes at a press and at a pan from the board, and a shortcut typed after reaches the board', async ({ trigger, menu }) => {
    const page = await browser.sharedPage()
    await openHarness(page, 'app-shell', { query: { zoom: '0.4' }, motion: 'off' })
    await page.getByRole('button', { name: 'Harness-projekt' }).click()
    await page.locator('.react-flow__node-task').nth(5).waitFor()
    await settle(page)
    const open = async () => {
      await trigger(page).click()
      await menu(page).waitFor()
      return emptyPane(page)
    }

    const press = await open()
    await page.mouse.click(press.x, press.y)
    await expect.poll(() => menu(page).count()).toBe(0)
    // As after any press outside, the menu's button does not take the focus back.
    expect(await trigger(page).evaluate((button) => button === document.activeElement)).toBe(false)

    const from = await open()
    const before = await liveView(page)
    await page.mouse.move(from.x, from.y)
    await page.mouse.down()
    await page.mouse.move(from.x - 150, from.y - 60, { steps: 6 })
    await page.mouse.up()
    await expect.poll(() => menu(page).count()).toBe(0)
    expect((await liveView(page)).x).toBeLessThan(before.x)

    // A press a typing pause after the opening is a click away, not part of a title typed at once: a shortcut at once acts.
    const last = await open()
    const tasks = await taskCount(page)
    const openedBy = await page.evaluate(() => performance.now())
    await page.waitForFunction(([from, pause]) => performance.now() - from >= pause, [openedBy, typingPauseMs])
    await page.mouse.click(last.x, last.y)
    await page.keyboard.press('n')
    await expect.poll(() => taskCount(page)).toBe(tasks + 1)
    expect(await menu(page).count()).toBe(0)
  })
})

// Each of these stops the mouse events of its presses (a drag, a resize, the minimap's jump), as the pane does.
const boardParts = [
  { name: 'a card', selector: '.react-flow__node-task .post-it' },
  { name: 'a milestone pin in the date header', selector: '.milestone-pin' },
  { name: 'the date header', selector: '.timeline-tick' },
  { name: 'a phase’s name in the column', selector: '.phase-name' },
  { name: 'the minimap', selector: 'svg[aria-label="Minikort over boardet"]' },
]

describe('a press anywhere on the board is a press outside the open menus', () => {
  test.each(boardParts)('a press on $name closes the open menu at the press', async ({ selector }) => {
    const page = await browser.sharedPage()
    await openHarness(page, 'app-shell', { query: { zoom: '0.4' }, motion: 'off' })
    await page.getByRole('button', { name: 'Harness-projekt' }).click()
    await page.locator('.react-flow__node-task').nth(5).waitFor()
    await settle(page)
    await menus[0].trigger(page).click()
    await menus[0].menu(page).waitFor()

    const at = await pointOn(page, selector)
    await page.mouse.move(at.x, at.y)
    await page.mouse.down()
    await expect.poll(() => menus[0].menu(page).count(), { timeout: 10_000 }).toBe(0)
    await page.mouse.up()
  })

  test('a press on a card’s stack order button closes the other menus and leaves its own menu to the button', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'board-cards', { query: { zoom: '0.6' }, motion: 'off' })
    await page.waitForSelector('.react-flow__node-task')
    await settle(page)
    const button = page.locator('.react-flow__node-task[data-id="k3"] .stack-order-trigger')
    const order = page.locator('.stack-order-menu')
    await menus[0].trigger(page).click()
    await menus[0].menu(page).waitFor()

    await button.click()
    await order.waitFor()
    await expect.poll(() => menus[0].menu(page).count(), { timeout: 10_000 }).toBe(0)
    // Its own button's click closes it; closed at the press as well, it would open again.
    await button.click()
    await expect.poll(() => order.count()).toBe(0)
    expect(await button.getAttribute('aria-expanded')).toBe('false')

    await button.click()
    await order.waitFor()
    const at = await pointOn(page, '.react-flow__node-task[data-id="s1"] .post-it')
    await page.mouse.move(at.x, at.y)
    await page.mouse.down()
    await expect.poll(() => order.count(), { timeout: 10_000 }).toBe(0)
    await page.mouse.up()
  })
})
