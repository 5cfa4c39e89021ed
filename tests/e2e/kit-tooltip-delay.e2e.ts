import { expect, test } from 'vitest'
import { openApp, openHarness, useBrowser } from './support/browser'
import { storeWorkspace, waitForWorkspace, workspaceFixture } from './app-fixtures'
import { stopClock } from './support/clock'

const browser = useBrowser()

test('in the application, a tooltip opens once the pointer has rested 350 ms on its trigger, above it, and closes when the pointer leaves', async () => {
  // The delay runs on the page's clock, so only the test says how long the pointer has rested, however slow the machine.
  const page = await browser.newPage()
  await page.clock.install()
  await storeWorkspace(page, workspaceFixture({ onboarded: true }))
  await openApp(page)
  await waitForWorkspace(page)
  // The sidebar's shortcuts button, under the provider the application shell mounts.
  const trigger = page.getByRole('button', { name: 'Genveje', exact: true })
  await trigger.waitFor()
  const bubble = page.locator('[data-slot=tooltip-content]')
  await stopClock(page)
  await trigger.hover()
  await page.clock.runFor(349)
  expect(await bubble.count()).toBe(0)
  await page.clock.runFor(1)
  await expect.poll(() => bubble.count()).toBe(1)
  expect(await bubble.textContent()).toBe('Genveje · ?')
  expect(await bubble.getAttribute('data-side')).toBe('top')
  const [tip, below] = await Promise.all([bubble.boundingBox(), trigger.boundingBox()])
  expect(tip!.y + tip!.height).toBeLessThanOrEqual(below!.y + 1)

  await page.mouse.move(600, 500, { steps: 8 })
  await page.clock.runFor(500)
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
