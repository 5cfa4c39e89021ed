import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, useBrowser } from './support/browser'

const browser = useBrowser()

const log = (page: Page) => page.locator('#log').textContent()
const radios = (page: Page, scope: string) => page.locator(`${scope} input[type=radio]`)
const checkedLabel = (page: Page, scope: string) =>
  page.locator(`${scope} input[type=radio]:checked`).evaluateAll((inputs) => inputs.map((input) => input.getAttribute('aria-label')))
// The radio is visually hidden; a user presses the swatch drawn in its label.
const swatch = (page: Page, name: string) => page.locator('label').filter({ has: page.getByLabel(name, { exact: true }) })
const style = (page: Page, selector: string, property: string) =>
  page.locator(selector).first().evaluate((element, name) => getComputedStyle(element).getPropertyValue(name), property)

describe('colour selectors', () => {
  test('the project colour selector reports keys and null, and ignores the selected swatch', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-fields')
    expect(await page.getByRole('group', { name: 'Projektfarve' }).count()).toBe(1)
    expect(await checkedLabel(page, '#project')).toEqual(['Ingen projektfarve'])
    expect(await page.locator('#project .color-selector-ring').count()).toBe(1)
    await swatch(page, 'Projektfarve Gul').click()
    await expect.poll(() => checkedLabel(page, '#project')).toEqual(['Projektfarve Gul'])
    await swatch(page, 'Projektfarve Gul').click()
    await swatch(page, 'Ingen projektfarve').click()
    await expect.poll(() => log(page)).toBe('project:yellow,project:null')
    // the swatch is painted from the palette variable
    expect(await page.getByLabel('Projektfarve Blå').evaluate((input) => (input.nextElementSibling!.querySelector('.color-selector-fill') as HTMLElement).style.background)).toBe('var(--task-blue)')
  })

  test('arrow keys move the selection; two selectors keep their own groups and rings', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-fields')
    const names = await page.locator('input[type=radio]').evaluateAll((inputs) => new Set(inputs.map((input) => (input as HTMLInputElement).name)).size)
    expect(names).toBe(3)
    // without "none" and with a null value nothing is selected and no ring shows
    expect(await checkedLabel(page, '#card-colour')).toEqual([])
    expect(await page.locator('#card-colour .color-selector-ring').count()).toBe(0)
    expect(await radios(page, '#card-colour').count()).toBe(5)

    await page.getByLabel('Ingen projektfarve').focus()
    await page.keyboard.press('ArrowRight')
    await page.keyboard.press('ArrowRight')
    expect(await log(page)).toBe('project:sage,project:yellow')
    expect(await page.locator('#project .color-selector-ring').count()).toBe(1)
    expect(await page.locator('#accent .color-selector-ring').count()).toBe(1)
    // keyboard focus draws the outline around the swatch surface
    expect(await style(page, '#project input:focus + .color-selector-surface', 'outline-style')).toBe('solid')
    // Tab leaves the group for the next one: the swatches' labels are no stops of their own
    await page.keyboard.press('Tab')
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Opgavefarve Neutral')
  })

  test.each([
    ['#6388bc', 8, 'Mappefarve Blå'],
    ['#8759d0', 9, 'Mappefarve Egen farve'],
    ['#6388BC', 9, 'Mappefarve Egen farve'],
  ])('the accent selector on %s shows %i swatches with %s selected', async (accent, count, selected) => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-fields', { query: { accent } })
    expect(await radios(page, '#accent').count()).toBe(count)
    expect(await checkedLabel(page, '#accent')).toEqual([selected])
    expect(await page.getByLabel('Egen mappefarve').getAttribute('type')).toBe('color')
  })

  test('the colour input reports its colour', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-fields')
    expect(await page.getByLabel('Egen mappefarve').inputValue()).toBe('#6388bc')
    await page.getByLabel('Egen mappefarve').fill('#112233')
    expect(await log(page)).toBe('accent:#112233')
    expect(await checkedLabel(page, '#accent')).toEqual(['Mappefarve Egen farve'])
  })
})

describe('priorities', () => {
  test('marks carry their glyph, label and ink in both themes', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-fields')
    expect(await page.locator('#marks .priority-mark').allTextContents()).toEqual(['!Lav', '!!Normal', '!!!Høj'])
    expect(await page.locator('#marks .priority-glyph').first().getAttribute('aria-hidden')).toBe('true')
    expect(await style(page, '#marks .priority-high', 'color')).toBe('rgb(188, 55, 74)')
    await openHarness(page, 'widgets-fields', { theme: 'dark' })
    expect(await style(page, '#marks .priority-high', 'color')).toBe('rgb(255, 154, 169)')
  })

  test('the select is tinted by its value and reports the chosen priority', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-fields')
    const trigger = page.getByRole('combobox', { name: 'Prioritet' })
    expect(await trigger.getAttribute('class')).toContain('priority-choice priority-normal')
    expect(await trigger.evaluate((element) => getComputedStyle(element).borderTopLeftRadius)).toBe('8px')
    await trigger.click()
    await page.getByRole('option', { name: 'Høj' }).click()
    await expect.poll(() => log(page)).toBe('priority:high')
    expect(await trigger.getAttribute('class')).toContain('priority-high')
    expect(await trigger.textContent()).toContain('!!!Høj')
  })
})

describe('create menu', () => {
  const panel = (page: Page) => page.getByRole('dialog', { name: 'Ny opgave · opret-menu' })

  test('choosing an entry closes the panel, runs it and leaves the focus alone', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-fields')
    await page.getByRole('button', { name: 'Ny opgave', exact: true }).click()
    await panel(page).waitFor()
    expect(await panel(page).locator('.create-menu-item').count()).toBe(7)
    expect(await panel(page).locator('.phase-color-chip').count()).toBe(3)
    await panel(page).getByRole('button', { name: /Design/ }).click()
    await panel(page).waitFor({ state: 'detached' })
    expect(await log(page)).toBe('create:design')
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).not.toBe('Ny opgave')
  })

  test('a disabled entry is faded and cannot be chosen; the close button returns the focus', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-fields')
    await page.getByRole('button', { name: 'Ny opgave', exact: true }).click()
    await panel(page).waitFor()
    const locked = panel(page).getByRole('button', { name: /Låst fase/ })
    expect(await locked.isDisabled()).toBe(true)
    await expect.poll(() => locked.evaluate((element) => getComputedStyle(element).opacity)).toBe('0.4')
    await panel(page).getByRole('button', { name: 'Luk opret-menu' }).click()
    await panel(page).waitFor({ state: 'detached' })
    expect(await log(page)).toBe('')
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Ny opgave')
  })

  test('reached by the keyboard or clicked by a script before any pointer, the plain button still opens the menu', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-fields')
    const button = page.getByRole('button', { name: 'Ny opgave', exact: true })
    await button.focus()
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Ny opgave')
    await page.keyboard.press('Enter')
    await panel(page).waitFor()
    await page.keyboard.press('Escape')
    await panel(page).waitFor({ state: 'detached' })
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Ny opgave')

    await openHarness(page, 'widgets-fields')
    await page.getByRole('button', { name: 'Ny opgave', exact: true }).evaluate((element: HTMLElement) => element.click())
    await panel(page).waitFor()
    expect(await panel(page).locator('.create-menu-item').count()).toBe(7)
  })

  test('with motion off everything shows at once', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'widgets-fields', { motion: 'off' })
    await page.getByRole('button', { name: 'Ny opgave', exact: true }).click()
    await panel(page).waitFor()
    const last = panel(page).locator('.create-menu-item').last()
    expect(await last.evaluate((element) => getComputedStyle(element).opacity)).toBe('1')
  })
})
