import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openApp, useBrowser } from './support/browser'
import { seedStorage, workspaceFixture } from './app-fixtures'
import { stopClock } from './support/clock'

const browser = useBrowser()

// One frame of the page's clock, which a save waits for, and how long the top bar waits before it says a save is done.
const frame = 16
const savedShownAfter = 600

const box = (page: Page, selector: string) => page.locator(selector).evaluate((element) => element.getBoundingClientRect().toJSON() as DOMRect)
const style = (page: Page, selector: string, property: string) =>
  page.locator(selector).first().evaluate((element, name) => getComputedStyle(element).getPropertyValue(name), property)
const tokenColour = (page: Page, token: string) =>
  page.evaluate((name) => {
    const probe = document.createElement('i')
    probe.style.color = `var(${name})`
    document.body.append(probe)
    const colour = getComputedStyle(probe).color
    probe.remove()
    return colour
  }, token)

describe('look of the shell frame', () => {
  test('bands, title and paddings at wide and narrow windows; collapsed footer; centred toast; failed save in the destructive colour', async () => {
    const page = await browser.newPage({ viewport: { width: 1400, height: 860 } })
    await seedStorage(page, workspaceFixture({ onboarded: true, animations: false, theme: 'light' }))
    await page.addInitScript(() => {
      const setItem = Storage.prototype.setItem
      Storage.prototype.setItem = function (this: Storage, key: string, value: string) {
        if ((window as unknown as { storageFull?: boolean }).storageFull && key === 'vestrand-workspace') {
          throw new DOMException('The quota has been exceeded.', 'QuotaExceededError')
        }
        setItem.call(this, key, value)
      }
    })
    await page.clock.install()
    await openApp(page)
    await page.locator('.project-open').first().click()
    await page.locator('.view-toolbar').waitFor()

    const bands = await Promise.all(['.topbar', '.project-header', '.view-toolbar'].map(async (selector) => (await box(page, selector)).height))
    expect(bands).toEqual([60, 111, 49])

    const widths: [number, string, string][] = [
      [1400, '30px', '31px'],
      [1201, '30px', '31px'],
      [1200, '20px', '24px'],
      [1000, '20px', '24px'],
    ]
    for (const [width, toolbar, header] of widths) {
      await page.setViewportSize({ width, height: 860 })
      expect(await style(page, '.view-toolbar', 'padding-left')).toBe(toolbar)
      expect(await style(page, '.view-toolbar', 'padding-right')).toBe(toolbar)
      expect(await style(page, '.project-header', 'padding-left')).toBe(header)
      expect(await style(page, '.project-header', 'padding-right')).toBe(header)
      expect(await style(page, '.project-header h1', 'font-size')).toBe('25px')
      expect((await box(page, 'aside.sidebar')).width).toBe(232)
    }
    await page.setViewportSize({ width: 1400, height: 860 })

    expect(await style(page, '.sidebar-footer', 'flex-direction')).toBe('row')
    await page.click('[aria-label="Vis kun ikoner"]')
    await expect.poll(() => style(page, '.sidebar-footer', 'flex-direction')).toBe('column')
    await page.screenshot({ path: 'shots/app-frame-collapsed-light.png' })
    await page.click('[aria-label="Vis venstremenu"]')
    await expect.poll(async () => (await box(page, 'aside.sidebar')).width).toBe(232)

    // From here the toast's time and the store's tries again wait for the test: the toast stays while it is measured,
    // and no try of the store's own takes the retry button away before it is pressed.
    await stopClock(page)
    // The toast settles centred under its entry movement.
    await page.locator('.topbar > button', { hasText: 'Gem' }).click()
    await page.clock.runFor(frame + 1)
    const toast = page.locator('.toast', { hasText: 'Gemt lokalt' })
    await toast.waitFor()
    await expect.poll(async () => {
      const placed = await box(page, '.toast')
      return Math.round(placed.left + placed.width / 2)
    }).toBe(700)
    await expect.poll(async () => Math.round((await box(page, '.toast')).bottom)).toBe(860 - 25)
    await page.screenshot({ path: 'shots/app-frame-light.png' })

    await page.evaluate(() => {
      ;(window as unknown as { storageFull: boolean }).storageFull = true
    })
    await page.click('[aria-label=Boardindstillinger]')
    await page.locator('[role=menuitemcheckbox]', { hasText: 'Vis ugenumre' }).click()
    await page.clock.runFor(frame + 1)
    await page.locator('.save-status.error').waitFor()
    expect(await style(page, '.save-status.error', 'color')).toBe(await tokenColour(page, '--destructive'))
    expect(await style(page, '.save-status', 'color')).not.toBe(await tokenColour(page, '--muted-foreground'))
    await page.evaluate(() => {
      ;(window as unknown as { storageFull: boolean }).storageFull = false
    })
    await page.locator('.save-status.error button').click()
    await page.clock.runFor(frame + 1 + savedShownAfter)
    await page.locator('.save-status.saved').waitFor()
    expect(await style(page, '.save-status', 'color')).toBe(await tokenColour(page, '--muted-foreground'))

    await page.click('[aria-label="Skift tema"]')
    await page.waitForFunction(() => document.documentElement.classList.contains('dark'))
    await page.screenshot({ path: 'shots/app-frame-dark.png' })
  })
})
