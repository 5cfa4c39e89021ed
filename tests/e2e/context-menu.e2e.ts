import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, useBrowser } from './support/browser'
import { stopClock } from './support/clock'

const browser = useBrowser()

const menu = (page: Page, name: string) => page.locator(`[role=menu][aria-label="${name}"]`)
const isOpen = (page: Page, name: string) =>
  menu(page, name).evaluate((panel) => !panel.parentElement!.hasAttribute('inert'))
const focusedText = (page: Page) => page.evaluate(() => document.activeElement?.textContent?.trim() ?? '')
const log = (page: Page) => page.locator('#log').textContent()
const layerFilter = (page: Page, name: string) => menu(page, name).evaluate((panel) => getComputedStyle(panel.parentElement!).filter)

async function waitOpen(page: Page, name: string) {
  await page.waitForFunction(
    (label) => {
      const panel = document.querySelector(`[role=menu][aria-label="${label}"]`)
      return !!panel && !panel.parentElement!.hasAttribute('inert') && getComputedStyle(panel).opacity === '1'
    },
    name,
  )
}

async function waitClosed(page: Page, name: string) {
  await page.waitForFunction(
    (label) => document.querySelector(`[role=menu][aria-label="${label}"]`)?.parentElement?.hasAttribute('inert'),
    name,
  )
}

describe('opening with the pointer', () => {
  test('a right-click opens the menu at the pointer and reveals it from there', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-context-menu')
    // A closed menu's layer carries no shadow: a filter layer is redrawn on every frame even when nothing shows.
    expect(await layerFilter(page, 'Appmenu')).toBe('none')
    await page.mouse.click(400, 500, { button: 'right' })
    await waitOpen(page, 'Appmenu')
    expect(await layerFilter(page, 'Appmenu')).toBe('drop-shadow(rgba(0, 0, 0, 0.2) 0px 18px 28px)')
    const box = (await menu(page, 'Appmenu').boundingBox())!
    expect(box.x).toBeCloseTo(400, 0)
    expect(box.y).toBeCloseTo(500, 0)
    expect(await menu(page, 'Appmenu').getAttribute('data-morph-ready')).toBe('true')
    expect(await menu(page, 'Appmenu').evaluate((panel) => getComputedStyle(panel).clipPath)).toBe(
      'inset(0px round 12px)',
    )
    expect(await focusedText(page)).toBe('Kopiér')
  })

  test('near the bottom-right corner the panel stays 8 px inside the window', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-context-menu')
    await page.mouse.click(1277, 797, { button: 'right' })
    await waitOpen(page, 'Appmenu')
    const box = (await menu(page, 'Appmenu').boundingBox())!
    expect(box.x + box.width).toBeCloseTo(1280 - 8, 0)
    expect(box.y + box.height).toBeCloseTo(800 - 8, 0)
  })

  test('under a zoomed page the panel still opens at the pointer', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-context-menu', { query: { scale: '1.25' } })
    expect(await page.evaluate(() => getComputedStyle(document.documentElement).zoom)).toBe('1.25')
    await page.mouse.click(300, 400, { button: 'right' })
    await waitOpen(page, 'Appmenu')
    const box = (await menu(page, 'Appmenu').boundingBox())!
    expect(box.x).toBeCloseTo(300, 0)
    expect(box.y).toBeCloseTo(400, 0)
  })

  test.each([
    ['a right-click reveals from a small window around the pointer', 'on', 'right-click', /^inset\(4px [\d.]+px [\d.]+px 4px round 10px\)$/, 'false', '0'],
    ['with motion off the panel starts at full size', 'off', 'right-click', /^inset\(0px( 0px 0px 0px)? round 12px\)$/, 'true', '0'],
    ['the keyboard opens it at once, unanimated', 'on', 'keyboard', /^inset\(0px( 0px 0px 0px)? round 12px\)$/, 'true', '1'],
  ] as const)('%s', async (_, motion, how, clipShape, ready, opacity) => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-context-menu', { motion })
    // Read the panel as it is committed, before any frame of the reveal.
    await page.evaluate(() => {
      const panel = document.querySelector<HTMLElement>('[role=menu][aria-label="Kortmenu"]')!
      const win = window as unknown as { firstLook: Promise<string[]> }
      win.firstLook = new Promise((resolve) => {
        new MutationObserver((_, observer) => {
          if (panel.parentElement!.hasAttribute('inert')) return
          observer.disconnect()
          resolve([panel.style.clipPath, panel.getAttribute('data-morph-ready')!, getComputedStyle(panel).opacity])
        }).observe(panel.parentElement!, { attributes: true })
      })
    })
    if (how === 'keyboard') {
      await page.focus('#card')
      await page.keyboard.press('ContextMenu')
    } else {
      await page.click('#card', { button: 'right' })
    }
    const [clip, morphReady, shownOpacity] = await page.evaluate(
      () => (window as unknown as { firstLook: Promise<string[]> }).firstLook,
    )
    expect(clip).toMatch(clipShape)
    expect(morphReady).toBe(ready)
    expect(shownOpacity).toBe(opacity)
    await waitOpen(page, 'Kortmenu')
  })

  test('an inner trigger wins over the one around it', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-context-menu')
    await page.click('#card', { button: 'right' })
    await waitOpen(page, 'Kortmenu')
    expect(await isOpen(page, 'Appmenu')).toBe(false)
    expect(await page.locator('#card').getAttribute('aria-expanded')).toBe('true')
    expect(await page.locator('#card').getAttribute('aria-controls')).toBe(await menu(page, 'Kortmenu').getAttribute('id'))
  })

  test('a right-click inside an open panel opens nothing else', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-context-menu')
    await page.click('#card', { button: 'right' })
    await waitOpen(page, 'Kortmenu')
    await menu(page, 'Kortmenu').getByText('Omdøb').click({ button: 'right' })
    expect(await isOpen(page, 'Kortmenu')).toBe(true)
    expect(await isOpen(page, 'Appmenu')).toBe(false)
  })

  test('content portalled out of the surface still gets the application menu', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-context-menu')
    await page.click('#portalled', { button: 'right' })
    await waitOpen(page, 'Appmenu')
  })

  test('a disabled trigger leaves the event to the menu around it', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-context-menu')
    await page.click('#disabled-trigger', { button: 'right' })
    await waitOpen(page, 'Appmenu')
    expect(await isOpen(page, 'Slået fra')).toBe(false)
  })

  test('choosing an entry runs it and closes; an entry that keeps the menu open does so', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-context-menu')
    await page.click('#card', { button: 'right' })
    await waitOpen(page, 'Kortmenu')
    await menu(page, 'Kortmenu').getByText('Bliv åben').click()
    expect(await isOpen(page, 'Kortmenu')).toBe(true)
    await menu(page, 'Kortmenu').getByText('Kopiér').click()
    await waitClosed(page, 'Kortmenu')
    expect(await log(page)).toBe('stay,copy')
    // choosing does not hand the focus back to the trigger
    expect(await page.evaluate(() => document.activeElement?.id)).not.toBe('card')
  })
})

describe('closing', () => {
  test.each([
    ['a press outside', async (page: Page) => page.mouse.click(1000, 700)],
    ['a window resize', async (page: Page) => page.setViewportSize({ width: 1100, height: 760 })],
    ['a scroll of the document', async (page: Page) => page.evaluate(() => window.scrollTo(0, 200))],
  ])('%s closes the menu', async (_, act) => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-context-menu')
    await page.click('#card', { button: 'right' })
    await waitOpen(page, 'Kortmenu')
    await act(page)
    await waitClosed(page, 'Kortmenu')
    // The shadow lasts as long as the closing animation and then goes.
    await page.waitForFunction(() => {
      const layer = document.querySelector('[role=menu][aria-label="Kortmenu"]')!.parentElement!
      return getComputedStyle(layer).filter === 'none'
    })
  })

  test('scrolling an inner area or pressing inside the panel keeps it open', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-context-menu')
    await page.click('#card', { button: 'right' })
    await waitOpen(page, 'Kortmenu')
    await page.evaluate(() => document.getElementById('inner-scroll')!.scrollTo(0, 80))
    await menu(page, 'Kortmenu').getByText('Opgave', { exact: true }).click()
    await page.waitForTimeout(100)
    expect(await isOpen(page, 'Kortmenu')).toBe(true)
  })

  test('a right-click elsewhere closes the menu and opens it at the new point', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-context-menu')
    // A closed menu's layer carries no shadow: a filter layer is redrawn on every frame even when nothing shows.
    expect(await layerFilter(page, 'Appmenu')).toBe('none')
    await page.mouse.click(400, 500, { button: 'right' })
    await waitOpen(page, 'Appmenu')
    expect(await layerFilter(page, 'Appmenu')).toBe('drop-shadow(rgba(0, 0, 0, 0.2) 0px 18px 28px)')
    await page.mouse.click(600, 300, { button: 'right' })
    await waitOpen(page, 'Appmenu')
    const box = (await menu(page, 'Appmenu').boundingBox())!
    expect([Math.round(box.x), Math.round(box.y)]).toEqual([600, 300])
  })
})

describe('keyboard', () => {
  test.each(['ContextMenu', 'Shift+F10'])('%s opens the menu at the trigger, unanimated, first entry focused', async (key) => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-context-menu')
    await page.focus('#card')
    await page.keyboard.press(key)
    await waitOpen(page, 'Kortmenu')
    const card = (await page.locator('#card').boundingBox())!
    const box = (await menu(page, 'Kortmenu').boundingBox())!
    expect(box.x).toBeCloseTo(card.x + 24, 0)
    expect(box.y).toBeCloseTo(card.y + card.height / 2, 0)
    // The first entry takes the focus one frame after the opening.
    await expect.poll(() => focusedText(page)).toBe('Åbn opgave')
    expect(await isOpen(page, 'Appmenu')).toBe(false)
  })

  test('arrows wrap round and skip disabled entries; Home and End jump to the ends', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-context-menu')
    await page.focus('#card')
    await page.keyboard.press('ContextMenu')
    await waitOpen(page, 'Kortmenu')
    await page.waitForFunction(() => document.activeElement?.textContent === 'Åbn opgave')
    const steps: string[] = []
    for (const key of ['ArrowUp', 'ArrowDown', 'ArrowDown', 'ArrowDown', 'End', 'Home']) {
      await page.keyboard.press(key)
      steps.push(await focusedText(page))
    }
    expect(steps).toEqual(['Slet', 'Åbn opgave', 'Kopiér', 'Omdøb', 'Slet', 'Åbn opgave'])
  })

  test('type-ahead builds a prefix and forgets it after 500 ms', async () => {
    // The 500 ms run on the page's clock: a starved page may run its timer only after the next key.
    const page = await browser.newPage()
    await page.clock.install()
    await openHarness(page, 'widgets-context-menu')
    await page.focus('#card')
    await page.keyboard.press('Shift+F10')
    await waitOpen(page, 'Kortmenu')
    await page.waitForFunction(() => document.activeElement?.textContent === 'Åbn opgave')
    await stopClock(page)
    await page.keyboard.type('re')
    expect(await focusedText(page)).toBe('↩ Returnér')
    // Still held just short of it: "reo" names no entry.
    await page.clock.runFor(499)
    await page.keyboard.type('o')
    expect(await focusedText(page)).toBe('↩ Returnér')
    await page.clock.runFor(500)
    await page.keyboard.type('o')
    expect(await focusedText(page)).toBe('Omdøb')
    await page.keyboard.type('x')
    expect(await focusedText(page)).toBe('Omdøb')
  })

  test('Enter chooses, Escape closes and gives the focus back to the trigger', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-context-menu')
    await page.focus('#card')
    await page.keyboard.press('ContextMenu')
    await waitOpen(page, 'Kortmenu')
    await page.waitForFunction(() => document.activeElement?.textContent === 'Åbn opgave')
    await page.keyboard.press('ArrowDown')
    await page.keyboard.press('Enter')
    await waitClosed(page, 'Kortmenu')
    expect(await log(page)).toBe('copy')

    await page.focus('#card')
    await page.keyboard.press('ContextMenu')
    await waitOpen(page, 'Kortmenu')
    // The menu takes its keys once it holds the focus; an Escape before that closes nothing.
    await page.waitForFunction(() => document.activeElement?.textContent === 'Åbn opgave')
    await page.keyboard.press('Escape')
    await waitClosed(page, 'Kortmenu')
    expect(await page.evaluate(() => document.activeElement?.id)).toBe('card')
  })
})

describe('long press', () => {
  async function touch(page: Page) {
    const cdp = await page.context().newCDPSession(page)
    const at = (x: number, y: number) => [{ x, y, id: 1, radiusX: 1, radiusY: 1, force: 1 }]
    return {
      start: (x: number, y: number) => cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(x, y) }),
      move: (x: number, y: number) => cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(x, y) }),
      end: () => cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] }),
    }
  }

  test('holding a touch 520 ms opens the innermost menu at the press', async () => {
    const page = await browser.newPage({ hasTouch: true })
    await page.clock.install()
    await openHarness(page, 'widgets-context-menu')
    const card = (await page.locator('#card').boundingBox())!
    const finger = await touch(page)
    // The hold is timed on the page's clock, so only the test says how long the finger has rested.
    await stopClock(page)
    await finger.start(card.x + 40, card.y + 30)
    await page.clock.runFor(519)
    expect(await isOpen(page, 'Kortmenu')).toBe(false)
    await page.clock.runFor(1)
    await expect.poll(() => isOpen(page, 'Kortmenu')).toBe(true)
    // The reveal runs on the same clock.
    await page.clock.runFor(1000)
    await waitOpen(page, 'Kortmenu')
    const box = (await menu(page, 'Kortmenu').boundingBox())!
    expect(box.x).toBeCloseTo(card.x + 40, 0)
    expect(box.y).toBeCloseTo(card.y + 30, 0)
    // only the innermost trigger starts a long press
    expect(await isOpen(page, 'Appmenu')).toBe(false)
    await finger.end()
  })

  test.each([
    ['moving 11 px cancels it', true],
    ['lifting early opens nothing', false],
  ])('%s', async (_, move) => {
    const page = await browser.newPage({ hasTouch: true })
    await page.clock.install()
    await openHarness(page, 'widgets-context-menu')
    const card = (await page.locator('#card').boundingBox())!
    const finger = await touch(page)
    // The hold is timed on the page's clock, so a slow step between press and release cannot outlast it.
    await stopClock(page)
    await finger.start(card.x + 40, card.y + 30)
    await page.clock.runFor(200)
    if (move) await finger.move(card.x + 51, card.y + 30)
    else await finger.end()
    await page.clock.runFor(600)
    expect(await isOpen(page, 'Kortmenu')).toBe(false)
    if (move) await finger.end()
  })
})
