import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, quiet, useBrowser } from './support/browser'
import { settle, storedProject } from './support/board'

const browser = useBrowser({ context: { timezoneId: 'Europe/Copenhagen' } })

// At zoom 0.6 the opened stack of three still fits in the window, so its front card stays rendered.
async function openCards(page: Page, zoom = '1') {
  await openHarness(page, 'board-cards', { query: { zoom } })
  await page.waitForSelector('.react-flow__node-task')
  await settle(page)
}

const card = (page: Page, id: string) => page.locator(`.react-flow__node-task[data-id="${id}"] .post-it`)

async function order(page: Page): Promise<Record<string, number | null>> {
  const tasks = (await storedProject(page)).tasks.filter((task) => task.id.startsWith('k'))
  return Object.fromEntries(tasks.map((task) => [task.id, task.stackOrder]))
}

const rows = (page: Page) => page.getByRole('list', { name: 'Kort i stakken' }).locator('.stack-order-row')
const rowTitles = (page: Page) => rows(page).locator('span').allTextContents()
const focused = (page: Page) => page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.tagName)

/** Opens the front card's stack order menu from the keyboard and focuses a row's arrow. */
async function arrowByKeys(page: Page, arrow: string) {
  await card(page, 'k3').getByRole('button', { name: 'Rækkefølge i kortstak' }).focus()
  await page.keyboard.press('Enter')
  await rows(page).first().waitFor()
  await page.getByRole('button', { name: arrow }).focus()
}

describe('stack badge and stack order', { timeout: 120_000 }, () => {
  test('the badge opens and closes the stack on the board', async () => {
    const page = await browser.sharedPage()
    await openCards(page, '0.6')
    const badge = card(page, 'k3').locator('.stack-badge')
    // The name begins with the text the badge shows, so a spoken "Vis alle" finds it.
    expect(await badge.getAttribute('aria-label')).toBe('3 opgaver Vis alle, fold kortstak ud')
    expect(await badge.getAttribute('aria-expanded')).toBe('false')
    expect(await badge.textContent()).toBe('3 opgaver Vis alle')
    expect(await card(page, 'k1').getAttribute('class')).toContain('stack-compact')
    expect(await card(page, 'k3').getAttribute('class')).toContain('has-stack')

    await badge.click()
    await expect.poll(() => badge.getAttribute('aria-label')).toBe('3 opgaver Saml kortstak')
    expect(await badge.getAttribute('aria-expanded')).toBe('true')
    await expect.poll(() => badge.textContent()).toBe('3 opgaver Saml')
    expect(await card(page, 'k1').getAttribute('class')).not.toContain('stack-compact')
    await expect.poll(async () => Math.round((await card(page, 'k1').boundingBox())!.height)).toBe(Math.round(156 * 0.6))

    await badge.click()
    await expect.poll(() => card(page, 'k1').getAttribute('class')).toContain('stack-compact')
    // Opening a stack is board state only.
    expect(await order(page)).toEqual({ k1: 0, k2: 1, k3: 2 })
  })

  test('an arrow that its own press disables hands the focus to the row\'s other arrow, and the menu stays usable by keys', async () => {
    const page = await browser.sharedPage()
    await openCards(page)
    await arrowByKeys(page, 'Flyt Anden i stakken op')
    await page.keyboard.press('Enter')
    await expect.poll(() => rowTitles(page)).toEqual(['Anden i stakken', 'Første i stakken', 'Tredje i stakken'])
    expect(await focused(page)).toBe('Flyt Anden i stakken ned')
    await page.keyboard.press('Enter')
    await expect.poll(() => rowTitles(page)).toEqual(['Første i stakken', 'Anden i stakken', 'Tredje i stakken'])
    expect(await order(page)).toEqual({ k1: 0, k2: 1, k3: 2 })
  })

  test('a move that puts another card in front keeps the menu open on that card, the focus on the moved row\'s arrow', async () => {
    const page = await browser.sharedPage()
    await openCards(page)
    // The front card itself moves up: k2 comes in front and carries the menu now.
    await arrowByKeys(page, 'Flyt Tredje i stakken op')
    await page.keyboard.press('Enter')
    await expect.poll(() => rowTitles(page)).toEqual(['Første i stakken', 'Tredje i stakken', 'Anden i stakken'])
    await expect.poll(() => focused(page)).toBe('Flyt Tredje i stakken op')
    expect(await card(page, 'k2').locator('.stack-order-trigger').getAttribute('aria-expanded')).toBe('true')
    // Again: the arrow is still the keyboard's, and the first row's arrow hands over to its other one.
    await page.keyboard.press('Enter')
    await expect.poll(() => rowTitles(page)).toEqual(['Tredje i stakken', 'Første i stakken', 'Anden i stakken'])
    await expect.poll(() => focused(page)).toBe('Flyt Tredje i stakken ned')
    // A card moved to the end comes in front.
    await page.getByRole('button', { name: 'Flyt Første i stakken ned' }).focus()
    await page.keyboard.press('Enter')
    await expect.poll(() => rowTitles(page)).toEqual(['Tredje i stakken', 'Anden i stakken', 'Første i stakken'])
    await expect.poll(() => focused(page)).toBe('Flyt Første i stakken op')
    expect(await card(page, 'k1').locator('.stack-order-trigger').getAttribute('aria-expanded')).toBe('true')
    expect(await order(page)).toEqual({ k1: 2, k2: 1, k3: 0 })
    expect(await page.locator('.stack-order-menu').count()).toBe(1)
    await page.keyboard.press('Escape')
    await expect.poll(() => page.locator('.stack-order-menu').count()).toBe(0)
  })

  test('the order menu moves cards up, down and by dragging a row, and stores the order', async () => {
    const page = await browser.sharedPage()
    await openCards(page)
    await card(page, 'k3').getByRole('button', { name: 'Rækkefølge i kortstak' }).click()
    await rows(page).first().waitFor()
    expect(await rowTitles(page)).toEqual(['Første i stakken', 'Anden i stakken', 'Tredje i stakken'])
    expect(await page.getByRole('button', { name: 'Flyt Første i stakken op' }).isDisabled()).toBe(true)
    expect(await page.getByRole('button', { name: 'Flyt Tredje i stakken ned' }).isDisabled()).toBe(true)

    await page.getByRole('button', { name: 'Flyt Anden i stakken op' }).click()
    expect(await order(page)).toEqual({ k1: 1, k2: 0, k3: 2 })
    // The menu stays open and follows the stored order.
    await expect.poll(() => rowTitles(page)).toEqual(['Anden i stakken', 'Første i stakken', 'Tredje i stakken'])

    // Dropped on the first row, the third card lands right before it.
    await rows(page).nth(2).dragTo(rows(page).nth(0))
    // The engine may hand the page its drop after the drag's last pointer step has returned.
    await expect.poll(() => order(page)).toEqual({ k1: 2, k2: 1, k3: 0 })

    // The front card is now k1; its menu moves the second row to the end.
    await page.keyboard.press('Escape')
    // A press while the closing menu is still in the page would land on its layer.
    await expect.poll(() => rows(page).count()).toBe(0)
    // The cards glide to their new places in the stack. A press the test tool finds on a moving button is retried
    // after it scrolls the board's clipped canvas, which the board scrolls back between press and release: the
    // release would land on the card.
    await quiet(page)
    await card(page, 'k1').getByRole('button', { name: 'Rækkefølge i kortstak' }).click()
    await expect.poll(() => rowTitles(page)).toEqual(['Tredje i stakken', 'Anden i stakken', 'Første i stakken'])
    await page.getByRole('button', { name: 'Flyt Anden i stakken ned' }).click()
    expect(await order(page)).toEqual({ k1: 1, k2: 2, k3: 0 })
  })
})
