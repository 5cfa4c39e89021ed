import { expect, test } from 'vitest'
import { openHarness, useBrowser } from './support/browser'
import { stopClock } from './support/clock'

const browser = useBrowser()

test('a tooltip opens once the pointer has rested the provider delay on its trigger, above it, and closes when the pointer leaves', async () => {
  // The delay runs on the page's clock, so only the test says how long the pointer has rested, however slow the machine.
  const page = await browser.newPage()
  await page.clock.install()
  await openHarness(page, 'kit-overlays')
  const bubble = page.locator('[data-slot=tooltip-content]')
  // The shell's delay, which the harness page's provider takes.
  const delay = 350
  await stopClock(page)
  await page.hover('#tooltip-trigger')
  await page.clock.runFor(delay - 1)
  expect(await bubble.count()).toBe(0)
  await page.clock.runFor(1)
  await bubble.waitFor()
  expect(await bubble.textContent()).toBe('Tilpas visning')
  expect(await bubble.getAttribute('data-side')).toBe('top')
  const [tip, trigger] = await Promise.all([bubble.boundingBox(), page.locator('#tooltip-trigger').boundingBox()])
  expect(tip!.y + tip!.height).toBeLessThanOrEqual(trigger!.y + 1)

  await page.mouse.move(900, 700, { steps: 8 })
  await page.waitForSelector('[data-slot=tooltip-content]', { state: 'detached' })
})

test('keyboard focus opens the tooltip too', async () => {
  const page = await browser.sharedPage()
  await openHarness(page, 'kit-overlays', { motion: 'off' })
  await page.focus('#popover-trigger')
  await page.keyboard.press('Shift+Tab')
  expect(await page.evaluate(() => document.activeElement?.id)).toBe('tooltip-trigger')
  await page.waitForSelector('[data-slot=tooltip-content]')
})
