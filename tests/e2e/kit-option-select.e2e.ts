import { expect, test } from 'vitest'
import { openHarness, useBrowser } from './support/browser'

const browser = useBrowser()

test('an empty value shows the "all" option, and choosing it reports the empty text again', async () => {
  const page = await browser.sharedPage()
  await openHarness(page, 'kit-controls', { motion: 'off' })
  const trigger = page.locator('[data-slot=select-trigger][aria-label=Status]')
  expect(await trigger.textContent()).toBe('Alle statusser')
  expect(await trigger.getAttribute('data-placeholder')).toBeNull()

  await trigger.click()
  await page.click('[data-slot=select-item]:has-text("I gang")')
  expect(await trigger.textContent()).toBe('I gang')

  await trigger.click()
  const options = await page.$$eval('[data-slot=select-item]', (items) => items.map((el) => el.textContent))
  expect(options).toEqual(['Alle statusser', 'Ikke startet', 'I gang', 'Afsluttet'])
  await page.click('[data-slot=select-item]:has-text("Alle statusser")')
  expect(await trigger.textContent()).toBe('Alle statusser')
  expect(await page.textContent('#status-reported')).toBe('progress,(tom)')
})

test('the list opens with menu-in from its top centre and a choice closes it at once', async () => {
  const page = await browser.sharedPage()
  await openHarness(page, 'kit-controls')
  await page.click('[data-slot=select-trigger]')
  const look = await page.$eval('[data-slot=select-content]', (el) => {
    const s = getComputedStyle(el)
    return [s.animationName, s.animationDuration, s.zIndex, s.borderTopLeftRadius]
  })
  expect(look).toEqual(['menu-in', '0.15s', '50', '10px'])
  await page.keyboard.press('ArrowDown')
  await page.keyboard.press('Enter')
  expect(await page.$('[data-slot=select-content]')).toBeNull()
})

test('a committed title is trimmed, an emptied one reverts', async () => {
  const page = await browser.sharedPage()
  await openHarness(page, 'kit-controls', { motion: 'off' })
  const field = page.getByLabel('Opgavetitel')
  await field.fill('  Endelig facade  ')
  await field.press('Enter')
  expect(await page.textContent('#commits')).toBe('Endelig facade')
  expect(await field.inputValue()).toBe('Endelig facade')

  await field.fill('')
  await page.click('main', { position: { x: 900, y: 700 } })
  expect(await field.inputValue()).toBe('Endelig facade')
  expect(await page.textContent('#commits')).toBe('Endelig facade')
})
