import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, useBrowser } from './support/browser'
import { stopClock } from './support/clock'

const browser = useBrowser()

/** Sends Escape to the focused element and reports, a task later, the panel's state and animation. */
function escapeAndLook(page: Page, selector: string): Promise<string> {
  return page.evaluate(async (sel) => {
    const target = document.activeElement ?? document.body
    target.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', code: 'Escape', bubbles: true, cancelable: true }))
    await new Promise((resolve) => setTimeout(resolve, 0))
    const el = document.querySelector(sel)
    if (!el) return 'gone'
    const s = getComputedStyle(el)
    return `${el.getAttribute('data-state')} ${s.animationName} ${s.animationDuration}`
  }, selector)
}

const animation = (page: Page, selector: string) =>
  page.$eval(selector, (el) => {
    const s = getComputedStyle(el)
    return `${s.animationName} ${s.animationDuration}`
  })

const cases = [
  { name: 'dialog', open: '#open-dialog', panel: '[data-slot=dialog-content]', enter: 'modal-in 0.24s', exit: 'closed modal-out 0.15s' },
  { name: 'side panel', open: '#open-sheet', panel: '[data-slot=sheet-content]', enter: 'panel-in 0.24s', exit: 'closed panel-out 0.15s' },
  { name: 'dropdown menu', open: '#menu-trigger', panel: '[data-slot=dropdown-menu-content]', enter: 'menu-in 0.15s', exit: 'gone' },
  { name: 'popover', open: '#popover-trigger', panel: '[data-slot=popover-content]', enter: 'menu-in 0.15s', exit: 'gone' },
]

describe('overlay timing', () => {
  test.each(cases)('$name opens with $enter and closes with $exit', async ({ open, panel, enter, exit }) => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-overlays')
    await page.click(open)
    await page.waitForSelector(panel)
    expect(await animation(page, panel)).toBe(enter)
    await page.waitForTimeout(300)
    // Dialogs and side panels stay while their exit plays; menus and popovers leave at once.
    expect(await escapeAndLook(page, panel)).toBe(exit)
    await page.waitForSelector(panel, { state: 'detached' })
  })

  test.each(cases)('$name opens and closes at once under no-motion', async ({ open, panel }) => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-overlays', { motion: 'off' })
    await page.click(open)
    await page.waitForSelector(panel)
    expect(await animation(page, panel)).toBe('none 0s')
    expect(await escapeAndLook(page, panel)).toBe('gone')
  })

  test('the palette grows open by its spring, and shows at full height at once under no-motion', async () => {
    // The spring and the frames that sample it run on the page's clock: a starved page that draws its first frame late
    // would otherwise find the spring far along already.
    const heights = async (motion: 'on' | 'off') => {
      const page = await browser.newPage()
      await page.clock.install()
      await openHarness(page, 'kit-overlays', { motion })
      await stopClock(page)
      await page.evaluate(() => {
        const w = window as unknown as { samples: number[] }
        w.samples = []
        const sample = () => {
          const body = document.querySelector('.dravo-search-popup > div.overflow-hidden')
          if (body) w.samples.push(body.getBoundingClientRect().height)
          if (w.samples.length < 40) requestAnimationFrame(sample)
        }
        requestAnimationFrame(sample)
      })
      await page.click('#open-palette')
      await page.clock.runFor(900)
      const samples = await page.evaluate(() => (window as unknown as { samples: number[] }).samples)
      expect(await animation(page, '.dravo-search-popup')).toBe('none 0s')
      return samples
    }
    const growing = await heights('on')
    expect(growing[0]).toBeLessThan(growing[growing.length - 1] / 2)
    const still = await heights('off')
    expect(still[0]).toBe(still[still.length - 1])
    expect(still[0]).toBeGreaterThan(200)
  })
})

test('the side panel closes through its button, read as "Luk opgave"', async () => {
  const page = await browser.sharedPage()
  await openHarness(page, 'kit-overlays', { motion: 'off', query: { open: 'sheet' } })
  const close = page.locator('[data-slot=sheet-close]')
  expect(await close.textContent()).toBe('Luk opgave')
  const box = await page.$eval('[data-slot=sheet-content]', (el) => ({ ...el.getBoundingClientRect().toJSON(), window: innerWidth }))
  expect(box.width).toBe(384)
  expect(box.right).toBe(box.window)
  await close.click()
  await page.waitForSelector('[data-slot=sheet-content]', { state: 'detached' })
})
