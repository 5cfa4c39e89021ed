import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, useBrowser } from './support/browser'
import { stopClock } from './support/clock'

const browser = useBrowser()

// How long the wheel must rest before a pull ends.
const wheelPause = 140

const section = (page: Page) => page.getByRole('region', { name: 'Projektoversigt' })
const state = (page: Page) => section(page).getAttribute('data-state')
const label = (page: Page) => page.locator('[data-slot=pull-indicator]').textContent()
const offset = (page: Page) =>
  page.locator('[data-slot=pull-content]').evaluate((element) => new DOMMatrix(getComputedStyle(element).transform).m42)
const layerHint = (page: Page) => page.locator('[data-slot=pull-content]').evaluate((element) => getComputedStyle(element).willChange)

// Wheel steps are dispatched in one go: a slow round trip per step would read as the 140 ms pause.
async function wheel(page: Page, deltas: number[], options: { ctrlKey?: boolean; target?: string } = {}) {
  await page.evaluate(
    ({ deltas, ctrlKey, target }) => {
      const element = document.querySelector(target ?? '[data-state]')!
      for (const deltaY of deltas) {
        element.dispatchEvent(new WheelEvent('wheel', { deltaY, ctrlKey, bubbles: true, cancelable: true }))
      }
    },
    { deltas, ctrlKey: options.ctrlKey ?? false, target: options.target },
  )
}

// Every status the container passes through, so short-lived ones are not missed under load.
async function recordStates(page: Page) {
  await section(page).evaluate((element) => {
    const seen: string[] = []
    ;(window as unknown as { states: string[] }).states = seen
    new MutationObserver(() => {
      const now = element.getAttribute('data-state')!
      if (seen[seen.length - 1] !== now) seen.push(now)
    }).observe(element, { attributes: true, attributeFilter: ['data-state'] })
  })
}
const states = (page: Page) => page.evaluate(() => (window as unknown as { states: string[] }).states)
const count = (page: Page) => page.locator('#count').textContent()

describe('wheel pull', () => {
  test('pulling past the threshold and pausing refreshes, holds, then settles back', async () => {
    // On the page's clock: the hold lasts only as long as the one-second refresh, which slow reads could outlast.
    const page = await browser.newPage()
    await page.clock.install()
    await openHarness(page, 'widgets-pull-to-refresh')
    await recordStates(page)
    expect(await label(page)).toBe('Swipe ned for at opdatere')
    // The page-sized content is promoted to a layer of its own only while it is pulled away from rest.
    expect(await layerHint(page)).toBe('auto')
    await stopClock(page)
    await wheel(page, [-40, -40, -40, -40])
    // Past the pause and the spring to the hold distance, and short of the refresh's end.
    await page.clock.runFor(700)
    expect(await state(page)).toBe('refreshing')
    expect(await section(page).getAttribute('aria-busy')).toBe('true')
    expect(await offset(page)).toBeCloseTo(68, 0)
    expect(await layerHint(page)).toBe('transform')
    // The label's swap fades on the engine's own timeline.
    await expect.poll(() => label(page)).toBe('Opdaterer projekter…')
    await page.clock.runFor(1000)
    expect(await state(page)).toBe('idle')
    expect(await count(page)).toBe('1')
    expect(await section(page).getAttribute('aria-busy')).toBe('false')
    await page.clock.runFor(1000)
    expect(await offset(page)).toBeCloseTo(0, 0)
    expect(await layerHint(page)).toBe('auto')
    expect(await states(page)).toEqual(['ready', 'refreshing', 'idle'])
  })

  test('a real wheel turn at the top pulls instead of scrolling', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-pull-to-refresh')
    await recordStates(page)
    const box = (await section(page).boundingBox())!
    await page.mouse.move(box.x + 200, box.y + 200)
    await page.mouse.wheel(0, -30)
    await expect.poll(() => state(page)).toBe('idle')
    expect(await states(page)).toEqual(['pulling', 'idle'])
    expect(await section(page).evaluate((element) => element.scrollTop)).toBe(0)
    expect(await count(page)).toBe('0')
  })

  test('pausing short of the threshold returns to rest without a refresh', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-pull-to-refresh')
    await recordStates(page)
    await wheel(page, [-40])
    await expect.poll(() => states(page)).toEqual(['pulling', 'idle'])
    await expect.poll(() => offset(page)).toBeCloseTo(0, 0)
    await page.waitForTimeout(300)
    expect(await count(page)).toBe('0')
  })

  test('downward steps shrink a pull; plain scrolling down, Ctrl and fields never pull', async () => {
    // On the page's clock: the step back comes inside the 140 ms pause however long the page takes to read ready, and
    // the pauses after each gesture are the test's to let pass.
    const page = await browser.newPage()
    await page.clock.install()
    await openHarness(page, 'widgets-pull-to-refresh')
    await recordStates(page)
    await stopClock(page)
    // step back as soon as the pull reads ready
    await section(page).evaluate(async (element) => {
      const step = (deltaY: number) => element.dispatchEvent(new WheelEvent('wheel', { deltaY, bubbles: true, cancelable: true }))
      const ready = new Promise<void>((resolve) => {
        new MutationObserver((_, observer) => {
          if (element.getAttribute('data-state') !== 'ready') return
          observer.disconnect()
          resolve()
        }).observe(element, { attributes: true, attributeFilter: ['data-state'] })
      })
      for (let i = 0; i < 4; i++) step(-40)
      await ready
      step(100)
    })
    await page.clock.runFor(wheelPause)
    await expect.poll(() => states(page)).toEqual(['ready', 'pulling', 'idle'])

    await wheel(page, [-100, -100], { ctrlKey: true })
    await wheel(page, [-100, -100], { target: '#field' })
    await wheel(page, [40])
    await page.clock.runFor(2 * wheelPause)
    expect(await states(page)).toEqual(['ready', 'pulling', 'idle'])

    const box = (await section(page).boundingBox())!
    await page.mouse.move(box.x + 200, box.y + 300)
    await page.mouse.wheel(0, 300)
    await expect.poll(() => section(page).evaluate((element) => element.scrollTop)).toBeGreaterThan(0)
    await wheel(page, [-40, -40, -40, -40])
    await page.clock.runFor(2 * wheelPause)
    expect(await states(page)).toEqual(['ready', 'pulling', 'idle'])
    expect(await count(page)).toBe('0')
  })

  test('a failing refresh ends like a successful one', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-pull-to-refresh', { query: { fail: '1' } })
    await recordStates(page)
    await wheel(page, [-40, -40, -40, -40])
    await expect.poll(() => states(page)).toEqual(['ready', 'refreshing', 'idle'])
    expect(await count(page)).toBe('1')
  })

  test('the owner’s busy flag holds the refreshing state and blocks every gesture', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-pull-to-refresh', { query: { busy: '1' } })
    expect(await state(page)).toBe('refreshing')
    await expect.poll(() => offset(page)).toBeCloseTo(68, 0)
    await recordStates(page)
    await wheel(page, [-40, -40, -40, -40])
    await page.waitForTimeout(300)
    expect(await states(page)).toEqual([])
    expect(await count(page)).toBe('0')
    await page.click('#toggle-busy')
    await expect.poll(() => state(page)).toBe('idle')
    await expect.poll(() => offset(page)).toBeCloseTo(0, 0)
  })

  test('with motion off the content never moves', async () => {
    // Held on the page's clock while the refresh runs.
    const page = await browser.newPage()
    await page.clock.install()
    await openHarness(page, 'widgets-pull-to-refresh', { motion: 'off' })
    await stopClock(page)
    await wheel(page, [-40, -40, -40, -40])
    await page.clock.runFor(200)
    expect(await state(page)).toBe('refreshing')
    expect(await offset(page)).toBe(0)
    // the band still shows the pull, at the hold distance while refreshing
    const opacity = await page.locator('[data-slot=pull-indicator]').evaluate((element) => getComputedStyle(element).opacity)
    expect(Number(opacity)).toBeGreaterThan(0.9)
  })
})

describe('touch pull', () => {
  async function finger(page: Page) {
    const cdp = await page.context().newCDPSession(page)
    const at = (x: number, y: number) => [{ x, y, id: 1, radiusX: 1, radiusY: 1, force: 1 }]
    return {
      start: (x: number, y: number) => cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(x, y) }),
      move: (x: number, y: number) => cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(x, y) }),
      end: () => cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }),
    }
  }

  test('a one-finger drag down past the threshold refreshes on release', async () => {
    const page = await browser.newPage({ hasTouch: true })
    await openHarness(page, 'widgets-pull-to-refresh')
    await recordStates(page)
    const touch = await finger(page)
    await touch.start(300, 200)
    for (let y = 220; y <= 360; y += 20) await touch.move(300, y)
    await expect.poll(() => state(page)).toBe('ready')
    await expect.poll(() => label(page)).toBe('Slip for at opdatere')
    await touch.end()
    await expect.poll(() => state(page)).toBe('idle')
    expect((await states(page)).slice(-3)).toEqual(['ready', 'refreshing', 'idle'])
    expect(await count(page)).toBe('1')
  })

  test('a drag back above its start and a sideways swipe never refresh', async () => {
    const page = await browser.newPage({ hasTouch: true })
    await openHarness(page, 'widgets-pull-to-refresh')
    const touch = await finger(page)
    await touch.start(300, 300)
    await touch.move(300, 360)
    await expect.poll(() => state(page)).toBe('pulling')
    await touch.move(300, 290)
    await expect.poll(() => state(page)).toBe('idle')
    await touch.end()

    await touch.start(300, 300)
    await touch.move(400, 320)
    await touch.move(500, 340)
    await page.waitForTimeout(100)
    expect(await state(page)).toBe('idle')
    await touch.end()
    await page.waitForTimeout(600)
    expect(await page.locator('#count').textContent()).toBe('0')
  })
})
