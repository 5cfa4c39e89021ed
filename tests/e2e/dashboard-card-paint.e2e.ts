import { decode } from 'fast-png'
import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, useBrowser } from './support/browser'

// A resting project card draws no box-shadow (WebKit's software painting blurs each one offscreen, which made a
// search key repaint the dashboard for most of a second); its decoration image and its ring drawn as a fill must
// still look as the card did with its shadows and border.
const browser = useBrowser({ context: { viewport: { width: 1440, height: 900 } } })

// The card drawn the old way: its ring as a border, its resting shadows as box-shadows.
const withShadows = `
  .project-card { border-image-source: none !important; border-color: var(--card-ring) !important;
    background-image: var(--card-fill) !important; background-clip: border-box !important; box-shadow: var(--card-shadow) !important }
  .dark .project-card:not(.has-project-color) { background-image: var(--card-glow), var(--card-fill) !important }
  .project-card .project-preview { border-width: 0 !important; padding: 19px 16px !important; box-shadow: inset 0 0 0 1px var(--preview-ring) !important }
  .project-card .preview-badge { bottom: 7px !important; right: 9px !important }`
// The hovered card with its decoration image taken away by force.
const withoutImage = `.project-card:hover { border-image-source: none !important }`

async function shot(page: Page, css: string) {
  await page.evaluate((text) => {
    const style = document.getElementById('reference') ?? document.head.appendChild(Object.assign(document.createElement('style'), { id: 'reference' }))
    style.textContent = text
  }, css)
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))))
  const box = (await page.locator('.project-grid').boundingBox())!
  return decode(await page.screenshot({ clip: { x: box.x - 50, y: box.y - 50, width: box.width + 100, height: 460 } }))
}

/** How many pixels differ by more than `tolerance` in any channel, and the largest difference. */
function difference(a: ReturnType<typeof decode>, b: ReturnType<typeof decode>, tolerance: number) {
  let count = 0
  let largest = 0
  for (let i = 0; i < a.data.length; i += 4) {
    const d = Math.max(...[0, 1, 2].map((c) => Math.abs(Number(a.data[i + c]) - Number(b.data[i + c]))))
    largest = Math.max(largest, d)
    if (d > tolerance) count++
  }
  return { count, largest }
}

describe('project card decoration', () => {
  test.each(['light', 'dark'] as const)('%s theme: a resting card draws no box-shadow and looks as it did with them', async (theme) => {
    const page = await browser.sharedPage()
    await openHarness(page, 'dashboard', { theme, motion: 'off' })
    await page.locator('.project-card').first().waitFor()
    await page.mouse.move(2, 2)
    await page.evaluate(() => document.documentElement.style.setProperty('--preview-ring', document.documentElement.classList.contains('dark') ? '#ffffff1a' : '#0000000d'))

    const shadows = await page.locator('.project-card, .project-preview').evaluateAll((els) => els.map((el) => getComputedStyle(el).boxShadow))
    expect(new Set(shadows)).toEqual(new Set(['none']))
    const drawn = await shot(page, '')
    const reference = await shot(page, withShadows)
    // Edge pixels of a card at a fractional place round a little apart; a stale or misplaced image differs along
    // every card's whole outline, thousands of pixels.
    const { count, largest } = difference(drawn, reference, 8)
    expect(count).toBeLessThan(300)
    expect(largest).toBeLessThan(40)
  })

  test.each(['light', 'dark'] as const)('%s theme: a hovered card lifts with its own shadow and no decoration image', async (theme) => {
    const page = await browser.sharedPage()
    await openHarness(page, 'dashboard', { theme, motion: 'off' })
    const card = page.locator('.project-card').nth(1)
    await card.hover({ position: { x: 40, y: 300 } })
    expect(await card.evaluate((el) => getComputedStyle(el).boxShadow)).not.toBe('none')
    const drawn = await shot(page, '')
    const reference = await shot(page, withoutImage)
    expect(difference(drawn, reference, 0).count).toBe(0)
  })
})
