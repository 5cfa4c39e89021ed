import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openApp, useBrowser } from './support/browser'
import { fakeDesktopHost, settleHostCall, waitForDisplayFont, waitForWorkspace, workspaceFixture } from './app-fixtures'
import { pauseClock } from './support/clock'

const browser = useBrowser()

const prefix = 'Størrelsen kunne ikke ændres: '

// Notes every web animation started on the toast: its animated properties and duration in ms.
const recordAnimations = (page: Page) =>
  page.addInitScript(() => {
    const fades: { keys: string[]; duration: number }[] = []
    ;(window as unknown as { fades: typeof fades }).fades = fades
    const animate = Element.prototype.animate
    Element.prototype.animate = function (this: Element, keyframes, options) {
      if (this.classList.contains('toast')) {
        const frames = Array.isArray(keyframes) ? keyframes : [keyframes ?? {}]
        const keys = Array.isArray(keyframes) ? Object.keys(frames[0] ?? {}) : Object.keys(keyframes ?? {})
        fades.push({ keys, duration: Number(typeof options === 'number' ? options : options?.duration) })
      }
      return animate.call(this, keyframes, options)
    }
  })

describe('toast', { timeout: 120_000 }, () => {
  // Zoom failures of the desktop host are the toasts here: both scale requests are held until the test answers them.
  test('two toasts in a row share one element and vanish 3500 ms after the last, fading even with animations off', async () => {
    const page = await browser.newPage()
    const stored = JSON.stringify(workspaceFixture({ onboarded: true, uiScale: 1.25, animations: false }))
    await fakeDesktopHost(page, { stored, held: ['webview_set_zoom'] })
    await recordAnimations(page)
    await pauseClock(page)
    await openApp(page)
    await waitForWorkspace(page)
    await waitForDisplayFont(page)
    await page.clock.runFor(700)
    await page.waitForSelector('.app-shell')
    expect(await page.locator('.toast').count()).toBe(0)
    // The status region is there before its first message, so a screen reader announces the message.
    await page.evaluate(() => {
      ;(window as unknown as { regions: Element[] }).regions = [...document.querySelectorAll('[role=status]')]
    })

    await settleHostCall(page, 'webview_set_zoom', 'zoom refused')
    const toast = page.locator('[role=status] > .toast')
    await toast.waitFor()
    expect(await toast.textContent()).toBe(`${prefix}zoom refused`)
    expect(await page.evaluate(() => (window as unknown as { regions: Element[] }).regions.includes(document.querySelector('.toast')!.parentElement!))).toBe(true)
    expect(await page.locator('.toast svg').count()).toBe(1)
    await page.evaluate(() => {
      ;(window as unknown as { firstToast: Element | null }).firstToast = document.querySelector('.toast')
    })
    await page.clock.runFor(1000)

    await settleHostCall(page, 'webview_set_zoom', 'still refused')
    await expect.poll(() => toast.textContent()).toBe(`${prefix}still refused`)
    expect(await page.evaluate(() => (window as unknown as { firstToast: Element | null }).firstToast === document.querySelector('.toast'))).toBe(true)

    // 3500 ms after the first it stays; 3500 ms after the second it leaves.
    await page.clock.runFor(3400)
    expect(await toast.textContent()).toBe(`${prefix}still refused`)
    await page.clock.runFor(400)
    await page.clock.runFor(300)
    await page.waitForFunction(() => document.querySelector('.toast') === null)

    // Both fades ran 0.18 s although every other transition is off.
    const fades = await page.evaluate(() => (window as unknown as { fades: { keys: string[]; duration: number }[] }).fades)
    expect(fades.filter((fade) => fade.keys.includes('opacity')).map((fade) => fade.duration)).toEqual([180, 180])
  })
})
