import { describe, expect, test } from 'vitest'
import { openApp, useBrowser } from './support/browser'
import { seedStorage, waitForDisplayFont, waitForWorkspace, workspaceFixture } from './app-fixtures'
import { pauseClock } from './support/clock'

const browser = useBrowser()

const shows = async (page: import('playwright-core').Page, selector: string) => (await page.locator(selector).count()) > 0

describe('start-up wait', { timeout: 120_000 }, () => {
  test('an onboarded workspace lands on the dashboard 650 ms after it is stored, not before', async () => {
    const page = await browser.newPage()
    await seedStorage(page, workspaceFixture({ onboarded: true }))
    await pauseClock(page)
    await openApp(page)
    await waitForWorkspace(page)
    await waitForDisplayFont(page)

    await page.clock.runFor(640)
    expect(await shows(page, '.startup')).toBe(true)
    expect(await shows(page, '.app-shell')).toBe(false)

    await page.clock.runFor(20)
    await page.waitForSelector('.app-shell .dashboard')
    expect(await shows(page, '.startup')).toBe(false)
    expect(await shows(page, '.intro-screen')).toBe(false)
    await page.screenshot({ path: 'shots/app-dashboard-placeholder.png' })
  })

  test('a display font that never arrives holds the start-up screen for 3 s at most', async () => {
    const page = await browser.newPage()
    // The font request is never answered.
    await page.route('**/*.woff2', () => undefined)
    await seedStorage(page, workspaceFixture({ onboarded: true }))
    await pauseClock(page)
    // A font request that started before the load event would hold that event for ever.
    await openApp(page, '/', 'domcontentloaded')
    await waitForWorkspace(page)

    await page.clock.runFor(2000)
    expect(await shows(page, '.startup')).toBe(true)
    await page.clock.runFor(1100)
    await page.waitForSelector('.app-shell')
  })

  test('finishing the intro marks the workspace onboarded and shows the shell with its entry animation', async () => {
    const page = await browser.newPage()
    await seedStorage(page, workspaceFixture({ onboarded: false }))
    await openApp(page)
    await page.click('.intro-skip')
    await page.click('.intro-profile .intro-skip')
    await page.waitForSelector('.app-shell.onboard-enter')
    await expect.poll(() => page.evaluate(() => JSON.parse(localStorage.getItem('vestrand-workspace')!).settings.onboarded)).toBe(true)
  })
})
