import { describe, expect, test } from 'vitest'
import { openHarness, useBrowser } from './support/browser'
import { pressWithoutMove } from './support/press'

const browser = useBrowser()

describe('a control built on its first approach', () => {
  test('answers a press that arrives together with the pointer, and a later hover builds it for the next', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-approach')
    await pressWithoutMove(page, '#row button')
    await expect.poll(() => page.locator('#presses').textContent()).toBe('1')
    // Built once the press is over: the next press reaches the new element.
    await page.locator('#row [data-armed] button').waitFor()
    await pressWithoutMove(page, '#row button')
    await expect.poll(() => page.locator('#presses').textContent()).toBe('2')
  })
})
