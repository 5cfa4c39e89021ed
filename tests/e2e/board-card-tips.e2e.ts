import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { useBrowser } from './support/browser'
import { openBoard } from './support/board'

const browser = useBrowser({ context: { timezoneId: 'Europe/Copenhagen' } })

// A card's and the zoom bar's tooltips are made when the pointer or the focus first reaches them.

const bubble = (page: Page) => page.locator('[data-slot=tooltip-content]')
const card = '.react-flow__node-task[data-id="t2"]'

describe('tooltips on cards and the zoom bar', { timeout: 120_000 }, () => {
  test.each([
    ['a card’s stretch grip', `${card} .stretch-grip`, 'Træk for at ændre antal dage · ← / →'],
    ['a card’s title', `${card} .note-title`, 'Klik for at omdøbe opgaven'],
    ['the zoom bar', '.board-controls [aria-label="Zoom ind"]', 'Zoom ind'],
  ])('%s shows its tooltip when the pointer jumps onto it from outside and settles, and hides it when the pointer leaves', async (_, selector, label) => {
    const page = await browser.sharedPage()
    await openBoard(page, { zoom: '1' })
    await page.mouse.move(640, 20)
    const box = (await page.locator(selector).boundingBox())!
    const [x, y] = [box.x + box.width / 2, box.y + box.height / 2]
    // Straight onto the control in one move, then the small move of a hand coming to rest.
    await page.mouse.move(x, y)
    await page.mouse.move(x + 1, y)
    await bubble(page).waitFor()
    expect(await bubble(page).textContent()).toBe(label)
    // Off the control; on the way the pointer may open another control's tooltip.
    await page.mouse.move(640, 20, { steps: 4 })
    await page.locator('[data-slot=tooltip-content]', { hasText: label }).waitFor({ state: 'detached' })
  })

  test('focus sent straight to a control inside a card stays on it and opens its tooltip', async () => {
    const page = await browser.sharedPage()
    await openBoard(page, { zoom: '1' })
    await page.locator(`${card} .note-title`).focus()
    await bubble(page).waitFor()
    expect(await bubble(page).textContent()).toBe('Klik for at omdøbe opgaven')
    const focused = await page.evaluate(() => {
      const element = document.activeElement
      return { title: element?.classList.contains('note-title') ?? false, text: element?.textContent, card: element?.closest('.react-flow__node')?.getAttribute('data-id') }
    })
    expect(focused).toEqual({ title: true, text: 'Saml referencer', card: 't2' })
  })

  test('Tab from a card to its grip keeps the order and opens the grip’s tooltip', async () => {
    const page = await browser.sharedPage()
    await openBoard(page, { zoom: '1' })
    await page.locator(`${card} .post-it`).focus()
    await page.keyboard.press('Tab')
    await bubble(page).waitFor()
    expect(await bubble(page).textContent()).toBe('Træk for at ændre antal dage · ← / →')
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Stræk Saml referencer over dage')
  })
})
