import { describe, expect, onTestFinished, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, settle, useBrowser } from './support/browser'

const browser = useBrowser()

const calendar = (page: Page) => page.locator('[data-slot=popover-content] [data-slot=calendar]')
const dayCell = (page: Page, isoDay: string) => calendar(page).locator(`td[data-day="${isoDay}"]:not([data-outside]) button`)

// A picker is named by its label and the day it shows.
const picker = (page: Page, label: string) => page.getByRole('button', { name: new RegExp(`^${label}: `) })

async function open(page: Page, label: string) {
  await picker(page, label).click()
  await calendar(page).waitFor()
}

// The shared page in a time zone until the test ends; the same call a context's timezoneId makes.
async function inTimeZone(page: Page, timezoneId: string) {
  const session = await page.context().newCDPSession(page)
  await session.send('Emulation.setTimezoneOverride', { timezoneId })
  onTestFinished(() => session.detach())
}

describe('date picker', () => {
  test.each(['Pacific/Kiritimati', 'Asia/Tokyo', 'Pacific/Pago_Pago', 'UTC'])(
    'keeps the chosen day in the time zone %s',
    async (timezoneId) => {
      const page = await browser.sharedPage()
      await inTimeZone(page, timezoneId)
      await openHarness(page, 'widgets-date-picker')
      expect(await page.evaluate(() => Intl.DateTimeFormat().resolvedOptions().timeZone)).toBe(timezoneId)
      await open(page, 'Start')
      // the shown month and the selected day are the stored ones
      expect(await calendar(page).locator('[data-selected-single=true]').getAttribute('data-day')).toBe(
        await page.evaluate(() => new Date(2025, 2, 3).toLocaleDateString()),
      )
      // The calendar speaks Danish like the rest of the interface.
      expect(await calendar(page).locator('.rdp-caption_label').textContent()).toBe('marts 2025')
      await dayCell(page, '2025-03-20').click()
      await expect.poll(() => page.locator('#value').textContent()).toBe('2025-03-20')
      expect(await page.locator('#picked button').first().textContent()).toBe('20. mar.')
    },
  )

  test('stays open after a choice; choosing the selected day again changes nothing', async () => {
    const page = await browser.sharedPage()
    await inTimeZone(page, 'Pacific/Kiritimati')
    await openHarness(page, 'widgets-date-picker')
    await open(page, 'Start')
    await dayCell(page, '2025-03-12').click()
    await expect.poll(() => page.locator('#changes').textContent()).toBe('1')
    expect(await calendar(page).isVisible()).toBe(true)
    expect(await calendar(page).locator('[data-selected-single=true]').textContent()).toBe('12')
    await dayCell(page, '2025-03-12').click()
    await settle(page)
    expect(await page.locator('#changes').textContent()).toBe('1')
    expect(await page.locator('#value').textContent()).toBe('2025-03-12')
    await page.keyboard.press('Escape')
    await calendar(page).waitFor({ state: 'detached' })
  })

  test('labels follow the date format; weeks start on Monday unless the setting says Sunday', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-date-picker')
    expect(await page.locator('#picked button').first().textContent()).toBe('3. mar.')
    expect(await page.locator('#empty button').first().textContent()).toBe('Vælg dato')
    await open(page, 'Start')
    expect(await calendar(page).locator('th').first().getAttribute('aria-label')).toBe('mandag')
    expect(await calendar(page).locator('th').allTextContents()).toEqual(['ma', 'ti', 'on', 'to', 'fr', 'lø', 'sø'])

    await openHarness(page, 'widgets-date-picker', { query: { dateFormat: 'en-US', firstDay: 'sunday' } })
    expect(await page.locator('#picked button').first().textContent()).toBe('Mar 3')
    await open(page, 'Start')
    expect(await calendar(page).locator('th').first().getAttribute('aria-label')).toBe('søndag')
  })

  test('an empty picker opens on the current month with nothing selected', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-date-picker')
    await open(page, 'Deadline')
    expect(await calendar(page).locator('[data-selected-single=true]').count()).toBe(0)
    const month = await page.evaluate(() => new Date().toLocaleString('da-DK', { month: 'long', year: 'numeric' }))
    expect(await calendar(page).locator('.rdp-caption_label').textContent()).toBe(month)
  })

  test('a disabled picker cannot be opened', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-date-picker')
    const locked = picker(page, 'Låst')
    expect(await locked.isDisabled()).toBe(true)
    await locked.click({ force: true })
    await settle(page)
    expect(await calendar(page).count()).toBe(0)
  })
})
