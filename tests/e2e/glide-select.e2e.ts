import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, settle, useBrowser } from './support/browser'

const browser = useBrowser()

const trigger = (page: Page, id: string) => page.locator(`#${id} .glide-select__trigger`)
const openMenu = (page: Page) => page.locator('.glide-select__menu[data-state=open]')
const log = (page: Page) => page.locator('#log').textContent()
const activeRow = (page: Page, id: string) =>
  trigger(page, id).evaluate((button) => {
    const row = button.getAttribute('aria-activedescendant')
    return row ? document.getElementById(row)!.textContent : null
  })
// Pointer moves render at normal priority, so wait for the highlight instead of reading it at once.
const waitActive = (page: Page, id: string, text: string | null) =>
  page.waitForFunction(
    ([selector, expected]) => {
      const row = document.querySelector(selector)!.getAttribute('aria-activedescendant')
      return (row ? document.getElementById(row)!.textContent : null) === expected
    },
    [`#${id} .glide-select__trigger`, text] as const,
  )
const focusedIsTrigger = (page: Page, id: string) =>
  trigger(page, id).evaluate((button) => document.activeElement === button)
// Marks the body once the open menu turns to its closing pop: a busy machine may end the pop before a read.
const watchPop = (page: Page) =>
  page.evaluate(() => {
    delete document.body.dataset.popSeen
    const menu = document.querySelector('.glide-select__menu')!
    new MutationObserver(() => {
      if (menu.getAttribute('data-state') === 'closed') document.body.dataset.popSeen = 'yes'
    }).observe(menu, { attributes: true, attributeFilter: ['data-state'] })
  })
const popSeen = (page: Page) => page.evaluate(() => document.body.dataset.popSeen ?? 'no')

describe('glide select with the pointer', () => {
  test('opens below the trigger, the pill follows the pointer, a click picks the row', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-glide-select')
    await trigger(page, 'format').click()
    await openMenu(page).waitFor()
    expect(await trigger(page, 'format').getAttribute('aria-expanded')).toBe('true')
    const chip = (await trigger(page, 'format').boundingBox())!
    const menuBox = (await openMenu(page).boundingBox())!
    expect(await openMenu(page).getAttribute('data-side')).toBe('bottom')
    expect(menuBox.y).toBeCloseTo(chip.y + chip.height + 6, 0)
    expect(menuBox.x).toBeCloseTo(chip.x, 0)
    // the pill starts on the chosen row
    expect(await activeRow(page, 'format')).toBe('PNG · Billede')

    const row = page.locator('.glide-select__option', { hasText: 'Projekt · Alle data' })
    await row.hover()
    await waitActive(page, 'format', 'Projekt · Alle data')
    await page.waitForFunction(
      () => getComputedStyle(document.querySelector('.glide-select__pill')!).transform === 'matrix(1, 0, 0, 1, 0, 82)',
    )
    await page.locator('#format .glide-select').evaluate((root) => {
      new MutationObserver(() => {
        if (root.hasAttribute('data-swap')) root.setAttribute('data-swapped', '')
      }).observe(root, { attributes: true, attributeFilter: ['data-swap'] })
    })
    await row.click()
    await openMenu(page).waitFor({ state: 'detached' })
    expect(await log(page)).toBe('project')
    expect(await trigger(page, 'format').textContent()).toBe('Projekt · Alle data')
    expect(await focusedIsTrigger(page, 'format')).toBe(true)
    expect(await page.locator('#format .glide-select').getAttribute('data-swapped')).toBe('')
  })

  test('picking the chosen row again calls nothing and closes', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-glide-select')
    await trigger(page, 'format').click()
    await page.locator('.glide-select__option', { hasText: 'PNG · Billede' }).click()
    await page.locator('.glide-select__menu').waitFor({ state: 'detached' })
    expect(await log(page)).toBe('')
    expect(await focusedIsTrigger(page, 'format')).toBe(true)
  })

  test('press, slide and release picks the row under the release; off the rows the menu stays', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-glide-select')
    await trigger(page, 'format').click()
    await openMenu(page).waitFor()
    const first = (await page.locator('.glide-select__option').nth(0).boundingBox())!
    const last = (await page.locator('.glide-select__option').nth(3).boundingBox())!
    await page.mouse.move(first.x + 20, first.y + 10)
    await page.mouse.down()
    await page.mouse.move(first.x + 20, last.y + 10, { steps: 5 })
    await waitActive(page, 'format', 'CSV · Opgaveliste')
    await page.mouse.move(first.x + 20, last.y + last.height + 3)
    await page.mouse.up()
    expect(await openMenu(page).count()).toBe(1)
    // the highlight is remembered
    expect(await activeRow(page, 'format')).toBe('CSV · Opgaveliste')
    await page.mouse.move(first.x + 20, first.y + 41 + 10)
    await page.mouse.down()
    await page.mouse.up()
    await openMenu(page).waitFor({ state: 'detached' })
    expect(await log(page)).toBe('pdf')
  })

  test('a press outside closes with the pop, a scroll outside closes at once', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-glide-select')
    await trigger(page, 'format').click()
    await openMenu(page).waitFor()
    await watchPop(page)
    await page.mouse.click(700, 700)
    await page.locator('.glide-select__menu').waitFor({ state: 'detached' })
    expect(await popSeen(page)).toBe('yes')

    await trigger(page, 'format').click()
    await openMenu(page).waitFor()
    await watchPop(page)
    await page.locator('#scroller').evaluate((element) => element.scrollTo(0, 40))
    await page.locator('.glide-select__menu').waitFor({ state: 'detached' })
    // At once: the menu left without its pop.
    expect(await popSeen(page)).toBe('no')
  })

  test('a scroll made just before the opening press leaves the menu open; one made after it closes', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-glide-select')
    // In one task, as a click that first scrolls its target into view: the scroll's event comes with the next frame.
    await trigger(page, 'format').evaluate((button) => {
      document.getElementById('scroller')!.scrollTo(0, 40)
      button.dispatchEvent(new PointerEvent('pointerdown', { bubbles: true, button: 0, pointerType: 'mouse', isPrimary: true }))
    })
    await settle(page)
    await settle(page)
    expect(await openMenu(page).count()).toBe(1)
    await watchPop(page)
    await page.locator('#scroller').evaluate((element) => element.scrollTo(0, 0))
    await page.locator('.glide-select__menu').waitFor({ state: 'detached' })
    expect(await popSeen(page)).toBe('no')
  })

  test('under a zoomed page the menu still stands under the trigger', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-glide-select', { query: { scale: '1.25' } })
    expect(await page.evaluate(() => getComputedStyle(document.documentElement).zoom)).toBe('1.25')
    await trigger(page, 'format').click()
    await openMenu(page).waitFor()
    const chip = (await trigger(page, 'format').boundingBox())!
    const box = (await openMenu(page).boundingBox())!
    expect(box.x).toBeCloseTo(chip.x, 0)
    expect(box.y).toBeCloseTo(chip.y + chip.height + 6 * 1.25, 0)
    const row = page.locator('.glide-select__option', { hasText: 'CSV · Opgaveliste' })
    await row.hover()
    await waitActive(page, 'format', 'CSV · Opgaveliste')
  })

  test('a trigger near the bottom opens the menu above it', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-glide-select')
    await trigger(page, 'bottom').click()
    await openMenu(page).waitFor()
    expect(await openMenu(page).getAttribute('data-side')).toBe('top')
    const chip = (await trigger(page, 'bottom').boundingBox())!
    const box = (await openMenu(page).boundingBox())!
    expect(box.y + box.height).toBeCloseTo(chip.y - 6, 0)
    expect(await page.locator('.glide-select__tag').allTextContents()).toEqual(['1x', '2x', '3x'])
  })

  test('inside a dialog the menu lives in the dialog and flips at its edges', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-glide-select')
    await trigger(page, 'paper').click()
    await openMenu(page).waitFor()
    expect(await openMenu(page).evaluate((menu) => menu.parentElement!.getAttribute('aria-label'))).toBe('Eksport')
    expect(await openMenu(page).getAttribute('data-side')).toBe('top')
    const chip = (await trigger(page, 'paper').boundingBox())!
    const box = (await openMenu(page).boundingBox())!
    expect(box.y + box.height).toBeCloseTo(chip.y - 6, 0)
    expect(box.width).toBeCloseTo(chip.width, 0)
  })
})

describe('glide select with the keyboard', () => {
  test('opens on ArrowDown, type-ahead cycles, arrows stop at the ends, Enter picks', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-glide-select')
    await trigger(page, 'format').focus()
    await page.keyboard.press('ArrowDown')
    await openMenu(page).waitFor()
    expect(await activeRow(page, 'format')).toBe('PNG · Billede')
    const seen: (string | null)[] = []
    for (const key of ['p', 'p', 'p', 'z', 'End', 'ArrowDown', 'ArrowUp', 'Home', 'ArrowUp']) {
      await page.keyboard.press(key)
      seen.push(await activeRow(page, 'format'))
    }
    expect(seen).toEqual([
      'PDF · Dokument',
      'Projekt · Alle data',
      'PNG · Billede',
      'PNG · Billede',
      'CSV · Opgaveliste',
      'CSV · Opgaveliste',
      'Projekt · Alle data',
      'PNG · Billede',
      'PNG · Billede',
    ])
    await page.keyboard.press('c')
    await page.keyboard.press('Enter')
    await page.locator('.glide-select__menu').waitFor({ state: 'detached' })
    expect(await log(page)).toBe('csv')
    expect(await focusedIsTrigger(page, 'format')).toBe(true)
    // a key pick plays no swap
    expect(await page.locator('#format .glide-select').getAttribute('data-swap')).toBeNull()
  })

  test('Escape closes without a pick', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-glide-select')
    await trigger(page, 'format').focus()
    await page.keyboard.press('Enter')
    await openMenu(page).waitFor()
    await page.keyboard.press('ArrowDown')
    await page.keyboard.press('Escape')
    await page.locator('.glide-select__menu').waitFor({ state: 'detached' })
    expect(await log(page)).toBe('')
    expect(await trigger(page, 'format').getAttribute('aria-expanded')).toBe('false')
  })

  test('with motion off the export select pops and glides in no time', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-glide-select', { motion: 'off' })
    const root = page.locator('#format .glide-select')
    expect(await root.evaluate((element) => element.style.getPropertyValue('--gs-pop'))).toBe('0ms')
    expect(await root.evaluate((element) => element.style.getPropertyValue('--gs-glide'))).toBe('0ms')
    await trigger(page, 'format').click()
    await openMenu(page).waitFor()
    await page.mouse.click(700, 700)
    await page.locator('.glide-select__menu').waitFor({ state: 'detached' })
  })
})
