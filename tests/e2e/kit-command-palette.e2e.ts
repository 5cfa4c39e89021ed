import { expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, useBrowser } from './support/browser'

const browser = useBrowser()

const highlights = (page: Page) =>
  page.$$eval('.search-active-surface', (all) =>
    all.map((el) => ({ item: el.closest('[cmdk-item]')!.textContent!.trim(), hidden: el.getAttribute('aria-hidden') })),
  )

test('arrow keys glide one highlight from item to item, and no item keeps a fill of its own', async () => {
  const page = await browser.sharedPage()
  await openHarness(page, 'kit-overlays', { query: { open: 'palette' } })
  await page.waitForSelector('[cmdk-item][data-selected=true]')
  expect(await highlights(page)).toEqual([{ item: 'Ny opgaveN', hidden: 'true' }])

  await page.keyboard.press('ArrowDown')
  await page.keyboard.press('ArrowDown')
  await page.waitForFunction(() => document.querySelector('.search-active-surface')?.closest('[cmdk-item]')?.textContent === 'Indstillinger')
  expect(await highlights(page)).toHaveLength(1)
  const fills = await page.$$eval('[cmdk-item]', (items) => items.map((el) => getComputedStyle(el).backgroundColor))
  expect(new Set(fills)).toEqual(new Set(['rgba(0, 0, 0, 0)']))

  await page.keyboard.press('Enter')
  expect(await page.textContent('#chosen')).toBe('indstillinger')
})

test('typing filters with cmdk, hides a group without matches and shows the empty line', async () => {
  const page = await browser.sharedPage()
  await openHarness(page, 'kit-overlays', { motion: 'off', query: { open: 'palette' } })
  await page.keyboard.type('tilbyg')
  await page.waitForFunction(() => document.querySelectorAll('[cmdk-item]').length === 1)
  expect(await page.isHidden('[cmdk-group]:has-text("Handlinger")')).toBe(true)
  expect(await highlights(page)).toEqual([{ item: 'Tilbygning', hidden: 'true' }])
  await page.keyboard.type('xyz')
  await page.waitForSelector('[data-slot=command-empty]')
  expect(await page.textContent('[data-slot=command-empty]')).toBe('Ingen resultater')
})

test('the palette has its hidden title and description and closes on Escape', async () => {
  const page = await browser.sharedPage()
  await openHarness(page, 'kit-overlays', { motion: 'off', query: { open: 'palette' } })
  const dialog = page.locator('.dravo-search-popup')
  expect(await page.textContent('[data-slot=dialog-title]')).toBe('Kommandoer')
  const labelled = await dialog.getAttribute('aria-labelledby')
  expect(await page.textContent(`#${labelled}`)).toBe('Kommandoer')
  await page.keyboard.press('Escape')
  await page.waitForSelector('.dravo-search-popup', { state: 'detached' })
})
