import { expect, test } from 'vitest'
import { openHarness, useBrowser } from './support/browser'
import { stopClock } from './support/clock'

const browser = useBrowser()

test('a removed item keeps its place and width while it fades, cannot be clicked meanwhile, and adds no style sheet', async () => {
  const page = await browser.sharedPage()
  // The page's flip words make the page's one sheet of custom properties at their first flip; held for the test, so
  // a late flip on a busy machine is not counted as the crumb's.
  await openHarness(page, 'kit-navigation', { query: { flip: String(60 * 60 * 1000) } })
  expect(await page.getAttribute('nav[data-slot=breadcrumb]', 'aria-label')).toBe('Din placering')
  const width = await page.$eval('#crumb-project', (el) => el.getBoundingClientRect().width)
  expect(await page.$eval('#crumb-project', (el) => el.style.getPropertyValue('--breadcrumb-exit-width'))).toBe(`${width}px`)

  // Looked at the moment the item turns inert, before its 0.2 s exit can end.
  const leaving = await page.evaluate(
    () =>
      new Promise<Record<string, unknown>>((resolve) => {
        const el = document.querySelector<HTMLElement>('#crumb-project')!
        const before = el.getBoundingClientRect()
        // WebKit keeps memory from every style sheet added and dropped, so the exit must not use one.
        const counted = window as unknown as { sheetsAdded: number }
        counted.sheetsAdded = 0
        new MutationObserver((records) => {
          for (const record of records) for (const node of record.addedNodes) if (node.nodeName === 'STYLE') counted.sheetsAdded++
        }).observe(document, { childList: true, subtree: true })
        const observer = new MutationObserver(() => {
          if (!el.inert) return
          observer.disconnect()
          resolve({
            width: el.getBoundingClientRect().width,
            inert: el.inert,
            hidden: el.getAttribute('aria-hidden'),
            pointer: getComputedStyle(el).pointerEvents,
            position: getComputedStyle(el).position,
            moved: Math.round(el.getBoundingClientRect().left - before.left),
          })
        })
        observer.observe(el, { attributes: true })
        document.querySelector<HTMLElement>('#toggle-crumb')!.click()
      }),
  )
  expect(leaving).toEqual({ width, inert: true, hidden: 'true', pointer: 'none', position: 'absolute', moved: 0 })
  await page.waitForSelector('#crumb-project', { state: 'detached' })
  expect(await page.evaluate(() => (window as unknown as { sheetsAdded: number }).sheetsAdded)).toBe(0)

  await page.click('#toggle-crumb')
  await page.waitForSelector('#crumb-project')
  expect(await page.$$eval('[data-breadcrumb-separator]', (all) => all.map((el) => el.getAttribute('aria-hidden')))).toEqual(['true'])
})

test('without motion a removed item goes at once', async () => {
  // At once on the page's clock: within a few frames, where the exit with motion takes 0.2 s.
  const page = await browser.newPage()
  await page.clock.install()
  await openHarness(page, 'kit-navigation', { motion: 'off' })
  await stopClock(page)
  await page.click('#toggle-crumb')
  await page.clock.runFor(50)
  expect(await page.locator('#crumb-project').count()).toBe(0)
})
