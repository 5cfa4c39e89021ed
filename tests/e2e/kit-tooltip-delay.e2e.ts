import { expect, test } from 'vitest'
import { openHarness, useBrowser } from './support/browser'

const browser = useBrowser()

test('a tooltip opens after the provider delay of resting on its trigger, above it, and closes when the pointer leaves', async () => {
  const page = await browser.sharedPage()
  await openHarness(page, 'kit-overlays')
  // Measured inside the page from the pointer's arrival to the bubble's appearance.
  const waited = page.evaluate(
    () =>
      new Promise<number>((resolve) => {
        const trigger = document.querySelector('#tooltip-trigger')!
        trigger.addEventListener(
          'pointermove',
          () => {
            const start = performance.now()
            const poll = () =>
              document.querySelector('[data-slot=tooltip-content]') ? resolve(performance.now() - start) : setTimeout(poll, 5)
            poll()
          },
          { once: true },
        )
      }),
  )
  await page.hover('#tooltip-trigger')
  const delay = await waited
  expect(delay).toBeGreaterThanOrEqual(340)
  expect(delay).toBeLessThan(3000)

  const bubble = page.locator('[data-slot=tooltip-content]')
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
