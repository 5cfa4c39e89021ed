import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openApp, useBrowser } from './support/browser'
import { storeWorkspace, workspaceFixture } from './app-fixtures'

const browser = useBrowser()

// Records, in page time, when each view container enters or leaves the view area.
const watchViews = (page: Page) =>
  page.evaluate(() => {
    const events: { at: number; what: string }[] = []
    ;(window as unknown as { viewEvents: typeof events }).viewEvents = events
    new MutationObserver((records) => {
      for (const record of records) {
        for (const node of record.addedNodes) {
          if (node instanceof HTMLElement && node.classList.contains('project-view')) events.push({ at: performance.now(), what: `in:${node.firstElementChild?.className ?? ''}` })
        }
        for (const node of record.removedNodes) {
          if (node instanceof HTMLElement && node.classList.contains('project-view')) events.push({ at: performance.now(), what: 'out' })
        }
      }
    }).observe(document.body, { childList: true, subtree: true })
    return performance.now()
  })

const viewEvents = (page: Page) => page.evaluate(() => (window as unknown as { viewEvents: { at: number; what: string }[] }).viewEvents)

async function openSample(page: Page, animations: boolean) {
  await storeWorkspace(page, workspaceFixture({ onboarded: true, animations }))
  await openApp(page)
  await page.waitForSelector('.project-open')
  await page.click('.project-open')
}

describe('project view area', { timeout: 120_000 }, () => {
  test('opening a project shows its board at once, without the entry animation', async () => {
    const page = await browser.sharedPage()
    await openSample(page, true)
    const view = page.locator('.project-view')
    await view.waitFor()
    expect(await view.evaluate((element) => getComputedStyle(element).opacity)).toBe('1')
    expect(await page.locator('.project-view .react-flow').count()).toBe(1)
    await page.waitForTimeout(500)
    await page.screenshot({ path: 'shots/app-board.png' })
  })

  test('a change of view lets the old view leave before the new one enters', async () => {
    const page = await browser.sharedPage()
    await openSample(page, true)
    await page.waitForSelector('.project-view .react-flow')
    const clicked = await watchViews(page)
    await page.click('[role=tab]:has-text("Opgaveliste")')
    await page.waitForSelector('.list-view')
    const events = await viewEvents(page)
    expect(events.map((event) => event.what)).toEqual(['out', 'in:content-view list-view view-enter'])
    // The board's exit takes its 0.14 s before the list is added.
    expect(events[0].at - clicked).toBeGreaterThanOrEqual(130)
  })

  test('with animations off the views swap without waiting', async () => {
    const page = await browser.sharedPage()
    await openSample(page, false)
    await page.waitForSelector('.project-view .react-flow')
    await page.click('[role=tab]:has-text("Tidslinje")')
    await page.waitForSelector('.gantt-view')
    expect(await page.locator('.project-view').count()).toBe(1)
    expect(await page.locator('.project-view').evaluate((element) => getComputedStyle(element).opacity)).toBe('1')
  })
})
