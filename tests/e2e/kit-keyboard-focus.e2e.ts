import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, useBrowser } from './support/browser'

const browser = useBrowser()

const focused = (page: Page) =>
  page.evaluate(() => {
    const el = document.activeElement as HTMLElement
    const s = getComputedStyle(el)
    return {
      id: el.id || el.dataset.probe || el.getAttribute('aria-label') || el.textContent?.trim() || el.tagName,
      slot: el.dataset.slot,
      outline: `${s.outlineStyle} ${s.outlineWidth} ${s.outlineOffset}`,
    }
  })

describe('keyboard focus', () => {
  test('Tab walks the buttons in document order and each shows the 2 px ring outline 3 px outside', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-controls')
    const seen: string[] = []
    for (let i = 0; i < 9; i++) {
      await page.keyboard.press('Tab')
      const now = await focused(page)
      expect(now.outline, now.id).toBe('solid 2px 3px')
      seen.push(now.id)
    }
    expect(seen).toEqual([
      'default-default',
      'default-xs',
      'default-sm',
      'default-lg',
      'default-icon',
      'default-icon-xs',
      'default-icon-sm',
      'default-icon-lg',
      'destructive-default',
    ])
  })

  test.each([
    ['#name-input', 'solid 2px 3px'],
    ['[data-slot=select-trigger]', 'solid 2px 3px'],
    ['#weekends', 'solid 2px 3px'],
    ['#done', 'solid 2px 3px'],
    ['#description', 'solid 2px 3px'],
  ])('keyboard focus on %s shows outline %s', async (selector, outline) => {
    const page = await browser.sharedPage()
    // Without motion, so the switch's transition of all properties shows the outline's end state.
    await openHarness(page, 'kit-controls', { motion: 'off' })
    // Focus the control before it, then reach it with Tab so it counts as keyboard focus.
    await page.$eval(selector, (el) => {
      const before = document.createElement('button')
      before.id = 'focus-start'
      el.parentElement!.insertBefore(before, el)
      before.focus()
    })
    await page.keyboard.press('Tab')
    const now = await focused(page)
    expect(outline === 'none' ? now.outline.split(' ')[0] : now.outline).toBe(outline)
  })

  test('Tab stays inside an open dialog and returns to the opener after Escape', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-overlays', { motion: 'off' })
    await page.focus('#open-dialog')
    await page.keyboard.press('Enter')
    await page.waitForSelector('[data-slot=dialog-content]')
    const cycle: string[] = []
    for (let i = 0; i < 5; i++) {
      cycle.push((await focused(page)).id)
      await page.keyboard.press('Tab')
    }
    expect(cycle).toEqual(['dialog-name', 'Annullér', 'Opret projekt', 'Close', 'dialog-name'])
    await page.keyboard.press('Escape')
    await page.waitForSelector('[data-slot=dialog-content]', { state: 'detached' })
    // The primitive hands focus back a task after the panel has gone.
    await page.waitForFunction(() => document.activeElement?.id === 'open-dialog')
  })

  test('a dropdown menu is opened, walked and chosen from with the keyboard', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'kit-overlays', { motion: 'off' })
    await page.focus('#menu-trigger')
    await page.keyboard.press('Enter')
    // Opened from the keyboard, the menu puts its first item under focus: walk from there once it has.
    await page.waitForSelector('[data-slot=dropdown-menu-item][data-highlighted]')
    // Each arrow moves the highlight one entry, the submenu's trigger included; waiting for each keeps a slow machine in step.
    for (const entry of ['Vis gitter', 'Flyt til mappe', 'Slet projekt']) {
      await page.keyboard.press('ArrowDown')
      await expect.poll(() => page.textContent('#menu-panel [data-highlighted]')).toBe(entry)
    }
    await page.keyboard.press('Enter')
    await page.waitForSelector('[data-slot=dropdown-menu-content]', { state: 'detached' })
    expect(await page.textContent('#chosen')).toBe('delete')
    expect((await focused(page)).id).toBe('menu-trigger')
  })
})

test('a click on a field caption focuses its control', async () => {
  const page = await browser.sharedPage()
  await openHarness(page, 'kit-controls', { motion: 'off' })
  await page.click('label.field:has(#name-input) > span')
  expect(await page.evaluate(() => document.activeElement?.id)).toBe('name-input')
})
