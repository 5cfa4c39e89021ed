import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, useBrowser } from './support/browser'

const browser = useBrowser()

const dialog = '[data-slot=dialog-content]'
const waitClosed = (page: Page) => page.waitForSelector(dialog, { state: 'detached' })

describe('DialogShell', () => {
  test('Escape reports one close, and the caller decides whether it closes', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-overlays')
    await page.click('#open-dialog')
    await page.waitForSelector(dialog)
    await page.keyboard.press('Escape')
    await waitClosed(page)
    expect(await page.textContent('#close-calls')).toBe('1')

    await page.check('#keep-open')
    await page.click('#open-dialog')
    await page.waitForSelector(dialog)
    await page.keyboard.press('Escape')
    await page.waitForTimeout(400)
    expect(await page.textContent('#close-calls')).toBe('2')
    expect(await page.locator(dialog).getAttribute('data-state')).toBe('open')
  })

  test('an outside press and the close button report the same close', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-overlays', { motion: 'off' })
    await page.click('#open-dialog')
    await page.mouse.click(20, 700)
    await waitClosed(page)
    await page.click('#open-dialog')
    await page.click('[data-slot=dialog-close]')
    await waitClosed(page)
    expect(await page.textContent('#close-calls')).toBe('2')
    const closeLabel = await page.evaluate(() => document.querySelector('[data-slot=dialog-close]')?.textContent ?? null)
    expect(closeLabel).toBeNull()
  })

  test('the close button carries the hidden label "Close" and the description always exists', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-overlays', { motion: 'off' })
    await page.click('#open-dialog')
    expect(await page.textContent('[data-slot=dialog-close] .sr-only')).toBe('Close')
    const withDescription = await page.$eval('[data-slot=dialog-header]', (el) => el.getBoundingClientRect().height)
    await page.keyboard.press('Escape')
    await waitClosed(page)

    await page.click('#open-bare')
    const bare = await page.$eval('[data-slot=dialog-description]', (el) => ({
      text: el.textContent,
      height: el.parentElement!.getBoundingClientRect().height,
    }))
    expect(bare.text).toBe(' ')
    expect(bare.height).toBe(withDescription)
    expect(await page.getAttribute(dialog, 'aria-describedby')).toBeTruthy()
  })

  test('a long body scrolls inside the dialog, which stays within the window', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-overlays', { motion: 'off' })
    await page.click('#open-long')
    const box = await page.$eval(dialog, (el) => ({
      top: el.getBoundingClientRect().top,
      bottom: el.getBoundingClientRect().bottom,
      scrollable: el.scrollHeight > el.clientHeight,
      window: innerHeight,
    }))
    expect(box.scrollable).toBe(true)
    expect(box.bottom - box.top).toBeCloseTo(box.window * 0.9, 0)
    expect(box.bottom).toBeLessThanOrEqual(box.window)

    await page.mouse.move(640, 400)
    await page.mouse.wheel(0, 600)
    await page.waitForFunction((selector) => document.querySelector(selector)!.scrollTop > 0, dialog)
    expect(await page.evaluate(() => document.scrollingElement!.scrollTop)).toBe(0)
  })

  test('at interface scale 1.25 a long dialog still ends within the window', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-overlays', { motion: 'off' })
    await page.evaluate(() => document.documentElement.style.setProperty('--ui-scale', '1.25'))
    await page.click('#open-long')
    // Boxes are reported in zoomed px: without the division by the scale it would reach 112.5 % of the window.
    const box = await page.$eval(dialog, (el) => ({ ...el.getBoundingClientRect().toJSON(), window: innerHeight }))
    expect(box.height).toBeCloseTo(box.window * 0.9, 0)
    expect(box.top).toBeGreaterThanOrEqual(0)
    expect(box.bottom).toBeLessThanOrEqual(box.window)
  })
})
