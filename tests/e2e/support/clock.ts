/**
 * Stopping Playwright's fake clock in a page. `clock.pauseAt` takes a time that must lie ahead of the page's own, and
 * on a starved machine any amount of time may pass between reading that time and the pause reaching the page: every
 * test that stops the clock goes through here.
 */
import type { Page } from 'playwright-core'

// How far a stop moves the clock on; timers due within it fire once.
const stopAhead = 1000

/**
 * Installs the page's fake clock at `at` and stops it exactly a second later; from then on only `runFor` and its like
 * move it. Call before the page loads: its timers, animation frames and `performance.now` then follow the clock.
 */
export async function pauseClock(page: Page, at = new Date('2026-03-02T09:00:00')): Promise<void> {
  await pauseAhead(page, async () => {
    await page.clock.install({ time: at })
    return at.getTime()
  })
}

/** Stops the page's running fake clock a second past where it stands; `clock.resume` lets it run again. */
export async function stopClock(page: Page): Promise<void> {
  await pauseAhead(page, () => page.evaluate(() => Date.now()))
}

// A pause aimed at a time the clock has already passed fails, but leaves the clock stopped where it stood, so a fresh
// reading lies ahead of it however long the next step takes.
async function pauseAhead(page: Page, read: () => Promise<number>): Promise<void> {
  for (let attempt = 1; ; attempt++) {
    const now = await read()
    try {
      await page.clock.pauseAt(now + stopAhead)
      return
    } catch (error) {
      if (attempt === 3 || !String(error).includes('to the past')) throw error
    }
  }
}
