import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, useBrowser } from './support/browser'

const browser = useBrowser()

const section = (page: Page) => page.getByRole('region', { name: 'Projektoversigt' })
const state = (page: Page) => section(page).getAttribute('data-state')
const label = (page: Page) => page.locator('[data-slot=pull-indicator]').textContent()
const offset = (page: Page) =>
  page.locator('[data-slot=pull-content]').evaluate((element) => new DOMMatrix(getComputedStyle(element).transform).m42)

async function wheelUp(page: Page, steps: number, delta = -40) {
  const box = (await section(page).boundingBox())!
  await page.mouse.move(box.x + 200, box.y + 200)
  for (let i = 0; i < steps; i++) await page.mouse.wheel(0, delta)
}

describe('wheel pull', () => {
  test('pulling past the threshold and pausing refreshes, holds, then settles back', async () => {
    const page = await browser.newPage()
    await openHarness(page, 'widgets-pull-to-refresh')
    expect(await label(page)).toBe('Swipe ned for at opdatere')
    await wheelUp(page, 4)
    await expect.poll(() => state(page)).toBe('ready')
    await expect.poll(() => state(page), { timeout: 1000 }).toBe('refreshing')
    expect(await section(page).getAttribute('aria-busy')).toBe('true')
    await expect.poll(() => offset(page)).toBeCloseTo(68, 0)
    await expect.poll(() => label(page)).toBe('Opdaterer projekter…')
    await expect.poll(() => state(page), { timeout: 5000 }).toBe('idle')
    expect(await page.locator('#count').textContent()).toBe('1')
    expect(await section(page).getAttribute('aria-busy')).toBe('false')
    await expect.poll(() => offset(page)).toBeCloseTo(0, 0)
  })

  test('pausing short of the threshold returns to rest without a refresh', async () => {
    const page = await browser.newPage()
    await openHarness(page, 'widgets-pull-to-refresh')
    await wheelUp(page, 1)
    await expect.poll(() => state(page)).toBe('pulling')
    expect(await offset(page)).toBeLessThan(40)
    await expect.poll(() => state(page)).toBe('idle')
    await expect.poll(() => offset(page)).toBeCloseTo(0, 0)
    await page.waitForTimeout(500)
    expect(await page.locator('#count').textContent()).toBe('0')
  })

  test('downward steps shrink a pull; plain scrolling down and Ctrl or fields never pull', async () => {
    const page = await browser.newPage()
    await openHarness(page, 'widgets-pull-to-refresh')
    await wheelUp(page, 4)
    await expect.poll(() => state(page)).toBe('ready')
    await page.mouse.wheel(0, 100)
    await expect.poll(() => state(page)).toBe('pulling')
    await expect.poll(() => state(page)).toBe('idle')

    await page.keyboard.down('Control')
    await page.mouse.wheel(0, -100)
    await page.keyboard.up('Control')
    const field = (await page.locator('#field').boundingBox())!
    await page.mouse.move(field.x + 5, field.y + 5)
    await page.mouse.wheel(0, -100)
    await page.waitForTimeout(50)
    expect(await state(page)).toBe('idle')

    await wheelUp(page, 1, 300)
    await expect.poll(() => section(page).evaluate((element) => element.scrollTop)).toBeGreaterThan(0)
    await wheelUp(page, 1, -40)
    await page.waitForTimeout(50)
    expect(await state(page)).toBe('idle')
  })

  test('a failing refresh ends like a successful one', async () => {
    const page = await browser.newPage()
    await openHarness(page, 'widgets-pull-to-refresh', { query: { fail: '1' } })
    await wheelUp(page, 4)
    await expect.poll(() => state(page), { timeout: 1000 }).toBe('refreshing')
    await expect.poll(() => state(page), { timeout: 5000 }).toBe('idle')
    expect(await page.locator('#count').textContent()).toBe('1')
  })

  test('the owner’s busy flag holds the refreshing state and blocks every gesture', async () => {
    const page = await browser.newPage()
    await openHarness(page, 'widgets-pull-to-refresh', { query: { busy: '1' } })
    expect(await state(page)).toBe('refreshing')
    await expect.poll(() => offset(page)).toBeCloseTo(68, 0)
    await wheelUp(page, 4)
    await page.waitForTimeout(300)
    expect(await state(page)).toBe('refreshing')
    expect(await page.locator('#count').textContent()).toBe('0')
    await page.click('#toggle-busy')
    await expect.poll(() => state(page)).toBe('idle')
    await expect.poll(() => offset(page)).toBeCloseTo(0, 0)
  })

  test('with motion off the content never moves', async () => {
    const page = await browser.newPage()
    await openHarness(page, 'widgets-pull-to-refresh', { motion: 'off', query: { delay: '4000' } })
    await wheelUp(page, 4)
    await expect.poll(() => state(page), { timeout: 1000 }).toBe('refreshing')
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
    const touch = await finger(page)
    await touch.start(300, 200)
    for (let y = 220; y <= 360; y += 20) await touch.move(300, y)
    await expect.poll(() => state(page)).toBe('ready')
    await expect.poll(() => label(page)).toBe('Slip for at opdatere')
    await touch.end()
    await expect.poll(() => state(page)).toBe('refreshing')
    await expect.poll(() => state(page), { timeout: 5000 }).toBe('idle')
    expect(await page.locator('#count').textContent()).toBe('1')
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
