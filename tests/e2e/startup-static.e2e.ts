import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openApp, useBrowser } from './support/browser'
import { fakeDesktopHost } from './app-fixtures'

const browser = useBrowser()

// Both pictures are taken with the shimmer and the track held at the same moment of their cycles.
const holdAnimations = (page: Page) =>
  page.evaluate(() => {
    for (const animation of document.getAnimations()) {
      animation.pause()
      animation.currentTime = 500
    }
  })

describe('the start-up screen of the page document', { timeout: 120_000 }, () => {
  test('shows before any script and looks exactly like the one React puts in its place', async () => {
    // Without scripts: only the page document's own markup.
    const before = await browser.newPage({ javaScriptEnabled: false })
    await openApp(before)
    await holdAnimations(before)
    expect(await before.textContent('.startup .startup-title')).toBe('Indlæser')
    expect(await before.textContent('.startup .startup-caption')).toBe('Vestrand · Dit lokale arbejdsrum')
    const painted = await before.screenshot({ path: 'shots/app-startup-static.png' })

    // React's screen in the display font's fallback, as it is while that font is on its way when React takes over.
    const page = await browser.newPage()
    await page.route('**/*.woff2', (route) => route.abort())
    // The workspace never arrives, so the start-up screen stays.
    await fakeDesktopHost(page, { held: ['load_workspace'] })
    await openApp(page)
    await page.waitForSelector('.startup:not([style])')
    await holdAnimations(page)
    const rendered = await page.screenshot({ path: 'shots/app-startup-react.png' })
    expect(rendered.equals(painted)).toBe(true)
  })

  test('under the reduced-motion preference the highlight rests in the middle of "Indlæser"', async () => {
    const page = await browser.newPage({ reducedMotion: 'reduce' })
    await fakeDesktopHost(page, { held: ['load_workspace'] })
    await openApp(page)
    const title = page.locator('.startup .startup-title')
    await title.waitFor()
    const look = await title.evaluate((element) => ({
      position: getComputedStyle(element).backgroundPositionX.split(',')[0].trim(),
      running: element.getAnimations().length,
    }))
    expect(look).toEqual({ position: '50%', running: 0 })
  })
})
