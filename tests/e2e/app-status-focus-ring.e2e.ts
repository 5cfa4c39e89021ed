import { describe, expect, test } from 'vitest'
import { decode } from 'fast-png'
import type { Locator, Page } from 'playwright-core'
import { openHarness, useBrowser } from './support/browser'
import { fakeDesktopHost, refuseHostCalls, workspaceFixture } from './app-fixtures'
import { stopClock } from './support/clock'

// Twice the pixels, so the 2 px ring is four pixels wide and its middle line never falls on a blended edge.
const scale = 2
// How long a page of the whole shell may take to load, inside the test's own 120 s.
const navigationLimit = 90_000

const browser = useBrowser({ context: { deviceScaleFactor: scale } })

// The focus rule's ring: 2 px wide, 3 px outside the control.
const ring = { width: 2, offset: 3 }

// A save waits for the frame that shows its change; the page's clock serves one every 16 ms.
const frame = 16

/** The shell on the stand-in desktop host, on a clock the test can stop, with "Projekter" showing. */
async function openDesktop(): Promise<Page> {
  const page = await browser.newPage()
  // Loading the whole shell into a fresh context took over the default 30 s beside busy loops on two cores (load 42).
  page.setDefaultNavigationTimeout(navigationLimit)
  await page.clock.install()
  await fakeDesktopHost(page, { stored: JSON.stringify(workspaceFixture({ onboarded: true, animations: false })) })
  await openHarness(page, 'app-shell', { motion: 'off' })
  await page.locator('.app-shell .project-card').first().waitFor()
  await expect.poll(() => page.locator('.save-status').textContent()).toBe('Gemt lokalt')
  return page
}

/**
 * The share of points along the middle of each straight edge of `control`'s ring band that the ring changes, from two
 * screenshots of the band: before `control` is reached by Tab from the element before it, and after.
 */
async function ringSides(page: Page, control: Locator, before: Locator): Promise<Record<'top' | 'right' | 'bottom' | 'left', number>> {
  const box = (await control.boundingBox())!
  const margin = ring.offset + ring.width + 3
  const clip = { x: box.x - margin, y: box.y - margin, width: box.width + 2 * margin, height: box.height + 2 * margin }
  await before.focus()
  const plain = decode(await page.screenshot({ clip }))
  await page.keyboard.press('Tab')
  expect(await control.evaluate((element) => element === document.activeElement && element.matches(':focus-visible'))).toBe(true)
  const focused = decode(await page.screenshot({ clip }))

  const changed = (x: number, y: number) => {
    const at = (Math.round(y * scale) * plain.width + Math.round(x * scale)) * plain.channels
    let difference = 0
    for (let channel = 0; channel < 3; channel += 1) difference += Math.abs(focused.data[at + channel] - plain.data[at + channel])
    return difference > 60
  }
  // The middle of the band, along the middle 60 % of each edge (its corners are rounded).
  const out = ring.offset + ring.width / 2
  const share = (point: (t: number) => [number, number]) => {
    const ts = Array.from({ length: 31 }, (_, i) => 0.2 + (0.6 * i) / 30)
    return ts.filter((t) => changed(...point(t))).length / ts.length
  }
  return {
    top: share((t) => [margin + box.width * t, margin - out]),
    right: share((t) => [margin + box.width + out, margin + box.height * t]),
    bottom: share((t) => [margin + box.width * t, margin + box.height + out]),
    left: share((t) => [margin - out, margin + box.height * t]),
  }
}

describe('the top bar’s keyboard focus ring', { timeout: 120_000 }, () => {
  const controls: [string, (page: Page) => Promise<void>][] = [
    // The button beside it, whose whole ring the status's is held against.
    ['Gem', async () => undefined],
    ['Kan ikke længere gemme', (page) => page.evaluate(() => void window.dispatchEvent(new CustomEvent('vestrand:storage-lost')))],
    ['Gemning fejlede · prøv igen', async (page) => {
      // Stopped, so the save is not tried again by itself while the test looks at the failure's button.
      await stopClock(page)
      await refuseHostCalls(page, 'save_workspace', 'database is locked')
      await page.locator('.project-card-menu').getByRole('button', { name: 'Favorit' }).first().click()
      await page.clock.runFor(frame + 1)
    }],
  ]

  test.each(controls)('"%s", reached by Tab, shows its ring whole on all four sides', async (name, bringUp) => {
    const page = await openDesktop()
    await bringUp(page)
    const control = page.locator('.topbar').getByRole('button', { name, exact: true })
    await control.waitFor()
    const sides = await ringSides(page, control, page.locator('.topbar .breadcrumb [aria-current=page]'))
    for (const [side, share] of Object.entries(sides)) expect(share, `${side} of ${JSON.stringify(sides)}`).toBeGreaterThanOrEqual(0.9)
  })
})
