import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openApp, openHarness, useBrowser } from './support/browser'
import { seedStorage } from './app-fixtures'
import { basicProject, fixtureWorkspace } from '../harness/pages/board-fixtures'

const browser = useBrowser({ context: { locale: 'da-DK' } })

// The basic fixture runs 3 to 30 March 2025; on the 11th three tasks are overdue and two blocked.
const day = (date: string) => new Date(`${date}T09:00:00`)

/** The real app on the basic fixture with the clock at `date`, showing the view under the tab `tab`. */
async function appView(page: Page, date: string, tab: string) {
  await page.clock.install({ time: day(date) })
  await seedStorage(page, fixtureWorkspace(basicProject()))
  await openApp(page)
  await page.click('.project-open:has-text("Harness-projekt")')
  await page.click(`[role=tab]:has-text("${tab}")`)
  await page.waitForSelector('.content-view')
}

/** The views harness on the basic fixture, with the clock at 11 March 2025. */
async function harnessView(page: Page, view: string) {
  await page.clock.install({ time: day('2025-03-11') })
  await openHarness(page, 'views', { motion: 'off', query: { view, seed: 'basic' } })
  await page.waitForSelector('.content-view')
}

const texts = (page: Page, selector: string) => page.locator(selector).evaluateAll((nodes) => nodes.map((node) => node.textContent?.trim() ?? ''))
const store = (page: Page, script: string) => page.evaluate(`(() => { const store = window.viewsHarness.store; ${script} })()`)
const rowTitles = (page: Page) => page.locator('.task-table tbody tr[data-task-color] input[aria-label=Opgavetitel]').evaluateAll((nodes) => nodes.map((node) => (node as HTMLInputElement).value))
const style = (page: Page, selector: string, property: string) =>
  page.locator(selector).first().evaluate((node, name) => getComputedStyle(node).getPropertyValue(name), property)

describe('overview', () => {
  test('figures, badge, phases, next tasks and ring of the fixture; a next task opens the panel', async () => {
    const page = await browser.newPage()
    await appView(page, '2025-03-11', 'Overblik')
    expect(await texts(page, '.stats-row > div')).toEqual(['6Opgaver i alt', '1Afsluttet', '1I gang', '2Blokeret', '3Overskredet'])
    expect(await page.locator('.health-badge').getAttribute('class')).toBe('health-badge delayed')
    expect(await page.locator('.health-badge').textContent()).toBe('Forsinket')
    expect(await texts(page, '.progress-hero strong')).toEqual(['17%'])
    expect(await texts(page, '.progress-hero p')).toEqual(['1 af 6 opgaver afsluttet'])
    expect(await texts(page, '.project-health h2')).toEqual(['19 dage tilbage'])
    expect(await texts(page, '.project-health > p')).toEqual(['3. mar. → 30. mar.'])
    expect(await texts(page, '.project-health > div:last-child > *')).toEqual(['Næste milepæl', 'Gennemgang', '14. mar.'])
    expect(await texts(page, '.phase-stat > div:first-child')).toEqual(['Grundlag1/250%', 'Udvikling0/20%', 'Aflevering0/20%'])
    expect(await texts(page, '.upcoming-task b')).toEqual(['Saml referencer', 'Skitser idéen', 'Vælg materialer', 'Forbered præsentation', 'Aflever projektet'])
    expect(await page.locator('.upcoming-task > span:last-child').evaluateAll((nodes) => nodes.map((node) => node.className))).toEqual(['overdue', 'overdue', 'overdue', '', ''])
    expect(await page.locator('.progress-ring-arc').getAttribute('stroke-dasharray')).toBe(`${17 * 3.079} 308`)
    // The fifth stat box has no border, the fourth has.
    expect(await style(page, '.stats-row > div:nth-child(4)', 'border-top-width')).toBe('1px')
    expect(await style(page, '.stats-row > div:nth-child(5)', 'border-top-width')).toBe('0px')
    await page.screenshot({ path: 'shots/views-overview-light.png' })

    await page.click('.upcoming-task:has-text("Vælg materialer")')
    await page.getByRole('dialog').filter({ hasText: 'Vælg materialer' }).waitFor()

    // By keyboard: a next task completed in its panel leaves the list; closing the panel focuses the one after it.
    await page.keyboard.press('Escape')
    await page.getByRole('dialog').waitFor({ state: 'detached' })
    await page.locator('.upcoming-task:has-text("Skitser idéen")').focus()
    await page.keyboard.press('Enter')
    const panel = page.getByRole('dialog').filter({ hasText: 'Skitser idéen' })
    await panel.getByRole('checkbox', { name: 'Afslut opgave' }).focus()
    await page.keyboard.press('Space')
    await expect.poll(() => texts(page, '.upcoming-task b')).toEqual(['Saml referencer', 'Vælg materialer', 'Forbered præsentation', 'Aflever projektet'])
    await page.keyboard.press('Escape')
    await panel.waitFor({ state: 'detached' })
    await expect.poll(() => page.evaluate(() => document.activeElement?.querySelector('b')?.textContent)).toBe('Vælg materialer')
  })

  test.each([
    ['2025-03-30', '0 dage tilbage'],
    ['2025-03-31', 'Deadline er passeret'],
  ])('on %s the heading reads "%s"', async (date, heading) => {
    const page = await browser.newPage()
    await appView(page, date, 'Overblik')
    expect(await texts(page, '.project-health h2')).toEqual([heading])
  })

  test('a search text changes no figure; at 1200 px the top row has two equal columns', async () => {
    const page = await browser.newPage({ viewport: { width: 1200, height: 900 } })
    await harnessView(page, 'overview')
    const before = await texts(page, '.overview')
    await store(page, "store.setState({ query: 'referencer', filter: { ...store.getState().filter, status: 'completed' } })")
    expect(await texts(page, '.overview')).toEqual(before)
    const [left, right] = (await style(page, '.overview-top', 'grid-template-columns')).split(' ')
    expect(left).toBe(right)
  })

  test('a long compound in the title of a next task keeps the two columns equal at the smallest window', async () => {
    const page = await browser.newPage({ viewport: { width: 960, height: 640 } })
    await harnessView(page, 'overview')
    await store(page, "store.getState().editTask('t2', { title: 'Arbejdsmiljøorganisationsudviklingsprojektledelsesmødeforberedelse' })")
    await page.locator('.upcoming-task', { hasText: 'Arbejdsmiljø' }).waitFor()
    const [left, right] = (await style(page, '.overview-columns', 'grid-template-columns')).split(' ')
    expect(left).toBe(right)
  })
})

describe('task list', () => {
  test('deadline order, date edits, a status edit under a status filter, the count and the table look', async () => {
    const page = await browser.newPage()
    await harnessView(page, 'list')
    expect(await rowTitles(page)).toEqual(['Afklar rammer', 'Saml referencer', 'Skitser idéen', 'Vælg materialer', 'Forbered præsentation', 'Aflever projektet'])
    // Selects in the table are transparent; the priority select keeps its tint.
    expect(await style(page, '.task-table td[data-status] [data-slot=select-trigger]', 'background-color')).toBe('rgba(0, 0, 0, 0)')
    expect(await style(page, '.task-table .priority-choice', 'background-color')).not.toBe('rgba(0, 0, 0, 0)')
    // The deadline fields are plain text on the row: no surface, border or shadow of their own.
    expect(await page.locator('.task-table .date-picker').first().evaluate((node) => [getComputedStyle(node).backgroundImage, getComputedStyle(node).borderTopStyle, getComputedStyle(node).boxShadow])).toEqual(['none', 'none', 'none'])

    // A later deadline moves the row to the end; one before the start is stored as the start. The field shows
    // the day as every date of the app does and opens the calendar from the keyboard too, handing the focus back.
    const deadline = (title: string) => page.locator(`.task-table tr:has(input[value="${title}"])`).getByRole('button', { name: /^Deadline: / })
    const calendar = page.locator('[data-slot=popover-content] [data-slot=calendar]')
    const pick = async (title: string, isoDay: string) => {
      await deadline(title).click()
      await calendar.locator(`td[data-day="${isoDay}"]:not([data-outside]) button`).click()
      await page.keyboard.press('Escape')
      await calendar.waitFor({ state: 'detached' })
      // The closed calendar hands the focus back to its field; a key pressed before that lands on the page.
      await page.waitForFunction(() => document.activeElement?.getAttribute('aria-label')?.startsWith('Deadline: '))
    }
    await pick('Afklar rammer', '2025-03-20')
    await page.waitForFunction(() => document.querySelector('.task-table tbody tr:last-child input')?.getAttribute('value') === 'Afklar rammer')
    expect(await deadline('Afklar rammer').getAttribute('aria-label')).toBe('Deadline: 20. mar.')
    await pick('Aflever projektet', '2025-03-04')
    expect(await store(page, "return store.getState().currentProject().tasks.find((task) => task.id === 't6').deadline")).toBe('2025-03-17')
    expect(await deadline('Aflever projektet').textContent()).toBe('17. mar.')
    await deadline('Saml referencer').focus()
    await page.waitForFunction(() => document.activeElement?.getAttribute('aria-label') === 'Deadline: 7. mar.')
    await page.keyboard.press('Enter')
    await calendar.waitFor()
    expect(await calendar.locator('.rdp-caption_label').textContent()).toBe('marts 2025')
    await page.keyboard.press('Escape')
    await calendar.waitFor({ state: 'detached' })
    await expect.poll(() => page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Deadline: 7. mar.')
    expect(await store(page, "return store.getState().currentProject().tasks.find((task) => task.id === 't2').deadline")).toBe('2025-03-07')

    // Under the status filter "Ikke startet" a status choice moves the row out, and the count follows.
    await store(page, "store.setState({ filter: { ...store.getState().filter, status: 'todo' } })")
    await page.waitForFunction(() => document.querySelector('.list-heading h2 span')?.textContent === '4')
    await page.locator('.task-table tr:has(input[value="Vælg materialer"]) [aria-label=Status]').click()
    await page.getByRole('option', { name: 'I gang' }).click()
    await page.waitForFunction(() => document.querySelector('.list-heading h2 span')?.textContent === '3')
    expect(await rowTitles(page)).toEqual(['Skitser idéen', 'Forbered præsentation', 'Aflever projektet'])
    expect(await store(page, "return store.getState().currentProject().tasks.find((task) => task.id === 't4').status")).toBe('progress')
    await page.screenshot({ path: 'shots/views-list-filtered.png' })
  })

  test('a letter typed in an open select picks its option and makes no new task', async () => {
    const page = await browser.newPage()
    await appView(page, '2025-03-11', 'Opgaveliste')
    await page.getByRole('combobox', { name: 'Sortér opgaver' }).click()
    await page.getByRole('listbox').waitFor()
    // N is also the shortcut for a new task; in an open list it is the list's type-ahead to "Navn".
    await page.keyboard.press('n')
    await expect.poll(() => page.evaluate(() => document.activeElement?.textContent)).toBe('Navn')
    await page.keyboard.press('Enter')
    await expect.poll(() => page.getByRole('combobox', { name: 'Sortér opgaver' }).textContent()).toBe('Navn')
    expect(await texts(page, '.list-heading h2 span')).toEqual(['6'])
    expect(await page.locator('.task-sheet').count()).toBe(0)
  })

  test('ticking a row away under hideCompleted, "Åbn detaljer", and "Opret opgave" from the empty state', async () => {
    const page = await browser.newPage()
    await harnessView(page, 'list')
    await store(page, 'store.getState().editProject((project) => { project.board.hideCompleted = true })')
    await page.waitForFunction(() => document.querySelectorAll('.task-table tbody tr[data-task-color]').length === 5)
    await page.getByRole('checkbox', { name: 'Afslut Saml referencer' }).click()
    await page.waitForFunction(() => document.querySelectorAll('.task-table tbody tr[data-task-color]').length === 4)
    expect(await rowTitles(page)).not.toContain('Saml referencer')

    await page.locator('.task-table tr:has(input[value="Vælg materialer"]) [aria-label="Åbn detaljer"]').click()
    expect(await store(page, 'return store.getState().taskId')).toBe('t4')
    await page.getByRole('dialog').filter({ hasText: 'Vælg materialer' }).waitFor()
    await store(page, 'store.getState().openTask(null)')
    await page.getByRole('dialog').waitFor({ state: 'detached' })

    // A row's select opens from the keyboard too, before it was ever pressed.
    await page.locator('.task-table tr:has(input[value="Vælg materialer"]) [aria-label=Prioritet]').focus()
    await page.keyboard.press('Enter')
    await page.getByRole('option', { name: 'Høj' }).click()
    expect(await store(page, "return store.getState().currentProject().tasks.find((task) => task.id === 't4').priority")).toBe('high')
    await page.locator('.task-table tr:has(input[value="Vælg materialer"]) .priority-choice.priority-high').waitFor()

    // Deleted in the panel opened from its row by keyboard: the next row's "Åbn detaljer" takes the focus back.
    const titles = await rowTitles(page)
    const follower = titles[titles.indexOf('Vælg materialer') + 1]
    await page.locator('.task-table tr:has(input[value="Vælg materialer"]) [aria-label="Åbn detaljer"]').focus()
    await page.keyboard.press('Enter')
    await page.getByRole('dialog').getByRole('button', { name: 'Slet opgave' }).focus()
    await page.keyboard.press('Enter')
    await page.getByRole('dialog').waitFor({ state: 'detached' })
    expect(await rowTitles(page)).not.toContain('Vælg materialer')
    await expect
      .poll(() => page.evaluate(() => `${document.activeElement?.closest('tr')?.querySelector('input')?.value} ${document.activeElement?.getAttribute('aria-label')}`))
      .toBe(`${follower} Åbn detaljer`)

    await store(page, "store.setState({ query: 'ingen opgave hedder sådan' })")
    await page.getByText('Ingen opgaver i denne visning.').waitFor()
    expect(await texts(page, '.task-table th')).toEqual(['Opgave', 'Fase', 'Status', 'Deadline', 'Prioritet', 'Tags'])
    await page.getByRole('button', { name: 'Opret opgave' }).click()
    await page.waitForFunction(() => [...document.querySelectorAll('.task-table input[aria-label=Opgavetitel]')].some((input) => (input as HTMLInputElement).value === 'Ny opgave'))
    expect(await store(page, 'return store.getState().query')).toBe('')
  })

  test('a long list draws the rows around the viewport, the last ones once scrolled to the end, and keeps a title edited in a row scrolled away', async () => {
    const page = await browser.newPage()
    await page.clock.install({ time: day('2025-03-11') })
    await openHarness(page, 'views', { motion: 'off', query: { view: 'list', seed: 'many', cards: '400' } })
    await page.waitForSelector('.task-table tbody tr[data-task-color]')
    expect(await texts(page, '.list-heading h2 span')).toEqual(['400'])
    expect(await page.locator('.task-table tbody tr[data-task-color]').count()).toBeLessThan(60)
    const last = await store(page, "const tasks = store.getState().currentProject().tasks; return [...tasks].sort((a, b) => a.deadline < b.deadline ? -1 : a.deadline > b.deadline ? 1 : 0).at(-1).title")
    // A title being typed while the wheel scrolls its row out of the drawn window.
    const firstTitle = page.locator('.task-table tbody tr[data-task-color] input[aria-label=Opgavetitel]').first()
    await firstTitle.fill('Omdøbt under rulning')
    const box = (await page.locator('.task-table').boundingBox())!
    await page.mouse.move(box.x + box.width / 2, 400)
    while (!(await page.locator(`.task-table input[value="${last}"]`).count())) await page.mouse.wheel(0, 4000)
    expect(await page.locator('.task-table tbody tr[data-task-color]').count()).toBeLessThan(60)
    await expect.poll(() => store(page, "return store.getState().currentProject().tasks.filter((task) => task.title === 'Omdøbt under rulning').length")).toBe(1)
  })
})
