import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openApp, openHarness, useBrowser } from './support/browser'
import { seedStorage } from './app-fixtures'
import { basicProject, fixtureWorkspace } from '../harness/pages/board-fixtures'

const browser = useBrowser({ context: { locale: 'da-DK' } })

async function harnessView(page: Page, view: string, options: { date?: string; theme?: 'dark'; seed?: string } = {}) {
  await page.clock.install({ time: new Date(`${options.date ?? '2025-03-11'}T09:00:00`) })
  await openHarness(page, 'views', { motion: 'off', theme: options.theme, query: { view, seed: options.seed ?? 'basic', cards: '60' } })
  await page.waitForSelector('.content-view')
}

const run = (page: Page, script: string) => page.evaluate(`(() => { const store = window.viewsHarness.store; ${script} })()`)
const texts = (page: Page, selector: string) => page.locator(selector).evaluateAll((nodes) => nodes.map((node) => node.textContent ?? ''))
const computed = (page: Page, selector: string, properties: string[]) =>
  page.locator(selector).first().evaluate((node, names) => names.map((name) => getComputedStyle(node).getPropertyValue(name)), properties)
const barStyle = (page: Page) => page.locator('.gantt-bar').evaluateAll((bars) => bars.map((bar) => (bar as HTMLElement).style.background))

describe('timeline', () => {
  test('a live change of the system scheme recolours the bars both ways without leaving the view', async () => {
    const page = await browser.newPage()
    const workspace = fixtureWorkspace(basicProject())
    workspace.settings.theme = 'system'
    await seedStorage(page, workspace)
    await openApp(page)
    await page.click('.project-open:has-text("Harness-projekt")')
    await page.click('[role=tab]:has-text("Tidslinje")')
    await page.waitForSelector('.gantt-bar')
    const light = await barStyle(page)
    expect(light[0]).toBe('var(--task-sage)')
    await page.locator('.gantt-view').evaluate((view) => ((view as HTMLElement & { stay?: boolean }).stay = true))
    await page.screenshot({ path: 'shots/views-timeline-light.png' })

    await page.emulateMedia({ colorScheme: 'dark' })
    await page.waitForFunction(() => (document.querySelector('.gantt-bar') as HTMLElement).style.background === 'var(--task-dark-sage)')
    const dark = await barStyle(page)
    // The phase-coloured task mixes its phase colour toward black in the dark theme.
    expect(dark.filter((value, i) => value !== light[i])).toHaveLength(light.length)
    expect(await page.locator('.gantt-view').evaluate((view) => (view as HTMLElement & { stay?: boolean }).stay)).toBe(true)
    await page.screenshot({ path: 'shots/views-timeline-dark.png' })

    await page.emulateMedia({ colorScheme: 'light' })
    await page.waitForFunction(() => (document.querySelector('.gantt-bar') as HTMLElement).style.background === 'var(--task-sage)')
    expect(await barStyle(page)).toEqual(light)
  })

  test('completing swaps the icon and dims the bar; a filter hiding all keeps the phase headings', async () => {
    const page = await browser.newPage()
    await harnessView(page, 'timeline')
    const row = page.locator('.gantt-row', { hasText: 'Saml referencer' })
    expect(await row.locator('button').first().locator('svg').getAttribute('class')).toContain('lucide-circle')
    await run(page, "store.getState().toggleTask('t2')")
    await row.locator('.gantt-bar.completed').waitFor()
    expect(await row.locator('button').first().locator('svg').getAttribute('class')).toContain('lucide-check')
    expect(await computed(page, '.gantt-row:has-text("Saml referencer") .gantt-bar', ['opacity'])).toEqual(['0.6'])

    await run(page, "store.setState({ query: 'ingen opgave hedder sådan' })")
    await page.waitForFunction(() => document.querySelectorAll('.gantt-row').length === 0)
    expect(await texts(page, '.gantt h3')).toEqual(['Grundlag', 'Udvikling', 'Aflevering'])
    expect(await texts(page, '.gantt-header > span')).toEqual(['Opgave'])
  })

  test('the date header stays flush with the top of the view while it scrolls', async () => {
    const page = await browser.newPage()
    await harnessView(page, 'timeline', { seed: 'many' })
    const top = () =>
      page.evaluate(() => {
        const view = document.querySelector('.gantt-view')!.getBoundingClientRect().top
        return document.querySelector('.gantt-header')!.getBoundingClientRect().top - view
      })
    expect(await top()).toBe(26)
    await page.locator('.gantt-view').evaluate((view) => view.scrollTo({ top: 600, behavior: 'instant' }))
    await page.waitForFunction(() => document.querySelector('.gantt-view')!.scrollTop === 600)
    expect(await top()).toBe(0)
    // Only the rows around the viewport are drawn; the last phase's last row once scrolled to the end.
    expect(await page.locator('.gantt-row').count()).toBeLessThan(40)
    await page.locator('.gantt-view').evaluate((view) => view.scrollTo({ top: view.scrollHeight, behavior: 'instant' }))
    await page.locator('.gantt-row', { hasText: 'Opgave 60' }).waitFor()
  })
})

describe('calendar', () => {
  test('spans across weeks, three rows, today, milestones under a search, and double-clicks', async () => {
    const page = await browser.newPage()
    await harnessView(page, 'calendar')
    // Friday 7 to Tuesday 11 March; three tasks over the same days of the last full week.
    await run(page, `
      const edit = store.getState().editTask
      edit('t4', { start: '2025-03-07', deadline: '2025-03-11' })
      for (const id of ['t1', 't2', 't3']) edit(id, { start: '2025-03-25', deadline: '2025-03-27' })`)
    await page.waitForFunction(() => document.querySelectorAll('[data-task-id=t4]').length === 2)
    const spans = page.locator('[data-task-id=t4]')
    expect(await spans.evaluateAll((nodes) => nodes.map((node) => [node.className.replace(/ custom-properties-\d+/, ''), node.getAttribute('data-span'), node.textContent]))).toEqual([
      ['calendar-task calendar-span continues-after', '3', 'Vælg materialer›'],
      ['calendar-task calendar-span continues-before', '2', '‹Vælg materialer'],
    ])
    expect(await spans.first().locator('[aria-hidden=true]').count()).toBe(1)
    expect(await computed(page, '[data-task-id=t4].continues-after', ['border-top-left-radius', 'border-top-right-radius', 'border-bottom-right-radius'])).toEqual(['6px', '2px', '2px'])

    const week = page.locator('.calendar-week', { has: page.locator('[data-task-id=t1]') })
    expect(await week.evaluate((node) => (node as HTMLElement).style.minHeight)).toBe('154px')
    expect(await week.locator('.calendar-span').evaluateAll((nodes) => nodes.map((node) => (node as HTMLElement).style.marginTop))).toEqual(['34px', '62px', '90px'])
    expect(await texts(page, '.calendar-cell.is-today > span')).toEqual(['11'])

    await run(page, "store.setState({ query: 'ingen opgave hedder sådan' })")
    await page.waitForFunction(() => document.querySelectorAll('.calendar-span').length === 0)
    expect(await texts(page, '.calendar-milestones small')).toEqual(['Gennemgang'])
    await run(page, "store.setState({ query: '' })")
    // A long compound as a milestone's name breaks inside its day.
    await run(page, "store.getState().patchMilestone('m1', { name: 'Styregruppegodkendelsesmødeforberedelsesmateriale' })")
    const milestone = page.locator('.calendar-milestones small', { hasText: 'Styregruppe' })
    const [wide, room] = await milestone.evaluate((node) => [node.scrollWidth, node.clientWidth])
    expect(wide).toBe(room)
    await run(page, "store.getState().patchMilestone('m1', { name: 'Gennemgang' })")

    // A double-click on a span adds nothing; one on a day adds a task there in the first phase and opens it.
    await page.locator('.calendar-span', { hasText: 'Forbered præsentation' }).dblclick()
    expect(await run(page, 'return [store.getState().currentProject().tasks.length, store.getState().taskId]')).toEqual([6, 't5'])
    await run(page, 'store.getState().openTask(null)')
    await page.getByRole('dialog').waitFor({ state: 'detached' })
    await page.locator('.calendar-cell:not(.outside)', { hasText: /^19$/ }).dblclick()
    await page.getByRole('dialog').filter({ hasText: 'Ny opgave' }).waitFor()
    expect(await run(page, `
      const { tasks, phases } = store.getState().currentProject()
      const added = tasks.find((task) => task.id === store.getState().taskId)
      return [tasks.length, added.start, added.deadline, added.phaseId === phases[0].id]`)).toEqual([7, '2025-03-19', '2025-03-19', true])
    await page.screenshot({ path: 'shots/views-calendar-light.png' })
  })

  test('by keyboard: one tab stop on today, arrows across the month end, Enter adds a task on the day and the panel gives the focus back', async () => {
    const page = await browser.newPage()
    await harnessView(page, 'calendar')
    const focusedDay = () => page.evaluate(() => document.activeElement?.getAttribute('aria-label'))
    // The days are one stop in the page's tab order, on today while today is shown.
    expect(await page.locator('.calendar-cell [tabindex="0"]').count()).toBe(1)
    await page.locator('.calendar-cell [tabindex="0"]').focus()
    expect(await focusedDay()).toBe('tirsdag den 11. marts 2025')
    // Three weeks down and End: Sunday 6 April, past the shown month's end, then one more week into the next grid.
    for (const key of ['ArrowDown', 'ArrowDown', 'ArrowDown', 'End']) await page.keyboard.press(key)
    await expect.poll(focusedDay).toBe('søndag den 6. april 2025')
    await page.keyboard.press('ArrowDown')
    await expect.poll(focusedDay).toBe('søndag den 13. april 2025')
    expect(await page.locator('.calendar-heading h2').textContent()).toBe('april 2025')
    await page.keyboard.press('Enter')
    await page.getByRole('dialog').filter({ hasText: 'Ny opgave' }).waitFor()
    expect(await run(page, `
      const { tasks } = store.getState().currentProject()
      const added = tasks.find((task) => task.id === store.getState().taskId)
      return [tasks.length, added.start, added.deadline]`)).toEqual([7, '2025-04-13', '2025-04-13'])
    await page.getByRole('dialog').getByRole('button', { name: 'Luk' }).click()
    await page.getByRole('dialog').waitFor({ state: 'detached' })
    await expect.poll(focusedDay).toBe('søndag den 13. april 2025')
  })

  test('month steps across year ends, "I dag" under a fixed clock, a Sunday start and today in the dark', async () => {
    const page = await browser.newPage()
    await harnessView(page, 'calendar', { date: '2025-05-20', theme: 'dark' })
    const heading = () => page.locator('.calendar-heading h2').textContent()
    expect(await heading()).toBe('marts 2025')
    expect(await computed(page, '.calendar-heading h2', ['text-transform'])).toEqual(['capitalize'])
    expect(await page.locator('.calendar-cell.is-today').count()).toBe(0)
    await page.getByRole('button', { name: 'I dag' }).click()
    expect(await heading()).toBe('maj 2025')
    expect(await texts(page, '.calendar-cell.is-today > span')).toEqual(['20'])
    expect(await computed(page, '.calendar-cell.is-today > span', ['color', 'background-color'])).toEqual(['rgb(23, 18, 31)', 'rgb(238, 234, 248)'])
    await page.screenshot({ path: 'shots/views-calendar-dark.png' })

    for (let i = 0; i < 7; i++) await page.getByRole('button', { name: 'Næste' }).click()
    expect(await heading()).toBe('december 2025')
    await page.getByRole('button', { name: 'Næste' }).click()
    expect(await heading()).toBe('januar 2026')
    await page.getByRole('button', { name: 'Forrige' }).click()
    await page.getByRole('button', { name: 'Forrige' }).click()
    expect(await heading()).toBe('november 2025')

    expect(await texts(page, '.calendar-weekday')).toEqual(['Man', 'Tir', 'Ons', 'Tor', 'Fre', 'Lør', 'Søn'])
    await run(page, "store.getState().change((workspace) => { workspace.settings.firstDay = 'sunday' })")
    await page.waitForFunction(() => document.querySelector('.calendar-weekday')?.textContent === 'Søn')
    expect(await texts(page, '.calendar-weekday')).toEqual(['Søn', 'Man', 'Tir', 'Ons', 'Tor', 'Fre', 'Lør'])
    // 1 November 2025 is a Saturday: a Sunday start begins the grid on 26 October.
    expect(await texts(page, '.calendar-cell > span')).toEqual(expect.arrayContaining(['26']))
    expect((await texts(page, '.calendar-cell > span'))[0]).toBe('26')
  })

  test('a busy month draws the rows of spans near the viewport, and the last row of the last week once scrolled to the end', async () => {
    const page = await browser.newPage()
    await page.clock.install({ time: new Date('2025-03-11T09:00:00') })
    await openHarness(page, 'views', { motion: 'off', query: { view: 'calendar', seed: 'many', cards: '2000' } })
    await page.waitForSelector('.calendar-span')
    // Each week's height holds all its rows; the spans of the last row sit one row height above its bottom margin.
    const lastWeek = page.locator('.calendar-week').last()
    const rows = await lastWeek.evaluate((week) => (parseFloat((week as HTMLElement).style.minHeight) - 70) / 28)
    const lastRowTop = `${34 + (rows - 1) * 28}px`
    const tops = () => lastWeek.locator('.calendar-span').evaluateAll((spans) => spans.map((span) => (span as HTMLElement).style.marginTop))
    expect(rows).toBeGreaterThan(10)
    expect(await tops()).toEqual([])

    const box = (await page.locator('.calendar-grid').boundingBox())!
    await page.mouse.move(box.x + box.width / 2, 500)
    for (let turn = 0; turn < 30 && !(await tops()).includes(lastRowTop); turn++) await page.mouse.wheel(0, 3000)
    expect(await tops()).toContain(lastRowTop)
    expect(await page.locator('.calendar-week').first().locator('.calendar-span').count()).toBe(0)
  })
})
