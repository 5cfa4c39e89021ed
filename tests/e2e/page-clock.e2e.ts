import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, useBrowser } from './support/browser'
import { pauseClock, stopClock } from './support/clock'

// The shared ways of stopping the page's fake clock, on a machine so starved that over a second passes between
// reading the page's time and the pause reaching it.
const browser = useBrowser()

// Each pause reaches the page one and a half seconds after it was asked for.
function slowPauses(page: Page) {
  const pauseAt = page.clock.pauseAt.bind(page.clock)
  page.clock.pauseAt = async (time) => {
    await new Promise((resolve) => setTimeout(resolve, 1500))
    await pauseAt(time)
  }
}

const pageNow = (page: Page) => page.evaluate(() => Date.now())

const cases: { name: string; stop: (page: Page) => Promise<void>; stoppedAt: number | null }[] = [
  {
    name: 'installed at a fixed time before the page loads',
    stop: async (page) => {
      await pauseClock(page, new Date('2026-03-02T09:00:00'))
      await openHarness(page, 'foundation')
    },
    // Tests that show dates rely on the exact time.
    stoppedAt: new Date('2026-03-02T09:00:01').getTime(),
  },
  {
    name: 'running on a loaded page',
    stop: async (page) => {
      await page.clock.install()
      await openHarness(page, 'foundation')
      await stopClock(page)
    },
    stoppedAt: null,
  },
]

describe('stopping the page clock while the machine is starved', () => {
  test.each(cases)('$name: the clock stops, and then moves only when run', async ({ stop, stoppedAt }) => {
    const page = await browser.newPage()
    slowPauses(page)
    await stop(page)
    const stopped = await pageNow(page)
    if (stoppedAt !== null) expect(stopped).toBe(stoppedAt)
    await new Promise((resolve) => setTimeout(resolve, 50))
    expect(await pageNow(page)).toBe(stopped)
    await page.clock.runFor(250)
    expect(await pageNow(page)).toBe(stopped + 250)
  })
})
