import { describe, expect, test } from 'vitest'
import { openApp, useBrowser } from './support/browser'
import { storedWorkspace, waitForDisplayFont, waitForWorkspace } from './app-fixtures'
import { pauseClock } from './support/clock'

const browser = useBrowser()

describe('first start in a clean browser', { timeout: 120_000 }, () => {
  test('shows the start-up screen, then the intro after 1250 ms, and stores the default workspace', async () => {
    const page = await browser.newPage()
    await pauseClock(page)
    await openApp(page)

    await page.waitForSelector('.startup')
    expect(await page.getAttribute('.startup .brand-mark img.official-logo', 'src')).toBe('/vestrand-logo.png')
    expect(await page.getAttribute('.startup .brand-mark img.official-logo', 'alt')).toBe('')
    expect(await page.textContent('.startup .startup-title')).toBe('Indlæser')
    expect(await page.textContent('.startup .startup-caption')).toBe('Vestrand · Dit lokale arbejdsrum')
    expect(await page.locator('.startup .startup-track').count()).toBe(1)
    await page.screenshot({ path: 'shots/app-startup-screen.png' })

    await waitForWorkspace(page)
    await waitForDisplayFont(page)
    // Saved back at once, while the start-up screen still shows: a save waits for one painted frame.
    await page.clock.runFor(20)
    await expect.poll(() => storedWorkspace(page)).not.toBeNull()
    const stored = await storedWorkspace(page)
    expect(stored?.schemaVersion).toBe(1)
    expect(stored?.settings.onboarded).toBe(false)
    expect(stored?.projects).toHaveLength(1)
    expect(stored?.projects[0].tasks.length).toBeGreaterThan(0)

    await page.clock.runFor(1180)
    expect(await page.locator('.startup').count()).toBe(1)
    expect(await page.locator('.intro-screen').count()).toBe(0)

    await page.clock.runFor(60)
    await page.waitForSelector('.intro-screen')
    expect(await page.locator('.startup').count()).toBe(0)
    await page.screenshot({ path: 'shots/app-intro.png' })
  })

  test('the page document carries language, title, theme colour and icon', async () => {
    const page = await browser.newPage()
    await openApp(page)
    expect(await page.getAttribute('html', 'lang')).toBe('da')
    expect(await page.title()).toBe('Vestrand')
    expect(await page.getAttribute('meta[name=theme-color]', 'content')).toBe('#f5f6f8')
    expect(await page.getAttribute('link[rel=icon]', 'href')).toBe('/vestrand-logo.png')
    const icon = await page.evaluate(async () => {
      const image = new Image()
      image.src = '/vestrand-logo.png'
      await image.decode()
      return [image.naturalWidth, image.naturalHeight]
    })
    expect(icon).toEqual([512, 512])
  })
})
