import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { useBrowser } from './support/browser'
import { storedWorkspace } from './app-fixtures'
import { openProjectView, workProject, workWorkspace } from './work-fixtures'

const browser = useBrowser({ context: { viewport: { width: 1440, height: 1100 } } })

const trigger = (page: Page) => page.locator('.toolbar-tools').getByRole('button', { name: 'Filter' })
const menu = (page: Page) => page.locator('.filter-menu')
const shownCards = (page: Page) => page.locator('.work-card').evaluateAll((cards) => cards.map((card) => card.getAttribute('data-task-id')).sort())

async function openMenu(page: Page) {
  if (await menu(page).count()) return
  await trigger(page).click()
  await menu(page).waitFor()
}

async function choose(page: Page, label: string, option: string) {
  await menu(page).locator(`[aria-label="${label}"]`).click()
  await page.locator(`[role=option]:has-text("${option}")`).first().click()
}

async function triggerLook(page: Page) {
  return trigger(page).evaluate((button) => ({
    dot: button.querySelector('.filter-active-dot') !== null,
    ghost: button.className.includes('bg-transparent'),
  }))
}

const storedPresets = async (page: Page) => (await storedWorkspace(page))?.projects[0].board.presets.map((preset) => `${preset.name}:${preset.status}${preset.tag}`)

describe('filter menu', { timeout: 180_000 }, () => {
  test('status, search, date and reset: the dot follows the filter and the menu stays open', async () => {
    const page = await browser.sharedPage()
    await openProjectView(page, workWorkspace(), 'Arbejdsflow')
    await page.waitForSelector('.work-card')
    expect(await triggerLook(page)).toEqual({ dot: false, ghost: true })

    await openMenu(page)
    await choose(page, 'Filtrér status', 'Blokeret')
    // Blocked by status and blocked by the unfinished "Montage".
    await page.waitForFunction(() => document.querySelectorAll('.work-card').length === 2)
    expect(await shownCards(page)).toEqual(['t-survey', 't-wait'])
    expect(await triggerLook(page)).toEqual({ dot: true, ghost: false })
    expect(await menu(page).isVisible()).toBe(true)

    // Tag options: distinct, first appearance, no empty tag.
    await menu(page).locator('[aria-label="Filtrér tag"]').click()
    expect(await page.locator('[role=option]').allTextContents()).toEqual(['Alle tags', 'design', 'tidligt', 'byg'])
    await page.keyboard.press('Escape')
    expect(await menu(page).isVisible()).toBe(true)

    await menu(page).locator('button:has-text("Vælg dato")').first().click()
    await page.locator('[data-slot=popover-content] button:has-text("15")').first().click()
    await page.waitForFunction(() => document.querySelector('.filter-menu .date-picker')?.textContent?.includes('15'))
    expect(await menu(page).isVisible()).toBe(true)
    // Escape closes only the calendar on top.
    await page.keyboard.press('Escape')
    await page.waitForFunction(() => document.querySelectorAll('[data-slot=popover-content]').length === 1)
    expect(await menu(page).isVisible()).toBe(true)

    await menu(page).locator('button:has-text("Nulstil filtre")').click()
    await page.waitForFunction(() => document.querySelector('.filter-active-dot') === null)
    expect(await shownCards(page)).toHaveLength(6)

    await menu(page).locator('input[placeholder="Titel, beskrivelse, tags…"]').fill(' ')
    await page.waitForSelector('.filter-active-dot')
    expect(await shownCards(page)).toHaveLength(6)
    // Nothing of this is a change of the workspace: no undo step, nothing saved.
    expect((await storedWorkspace(page))?.projects[0].board.presets).toEqual([])
  })

  test('presets: save, replace, a case-differing name, one undo; applying replaces the fields and keeps the search', async () => {
    const page = await browser.sharedPage()
    await openProjectView(page, workWorkspace(), 'Arbejdsflow')
    await page.waitForSelector('.work-card')
    await openMenu(page)
    expect(await menu(page).locator('text=Gemte filtre').count()).toBe(0)
    const name = menu(page).locator('input[placeholder="Navngiv filter"]')
    const save = menu(page).locator('button:has-text("Gem")')
    expect(await save.isDisabled()).toBe(true)
    await name.fill('   ')
    expect(await save.isDisabled()).toBe(true)

    await choose(page, 'Filtrér status', 'I gang')
    await name.fill('  Sprint ')
    await save.click()
    await menu(page).locator('text=Gemte filtre').waitFor()
    expect(await name.inputValue()).toBe('')

    await choose(page, 'Filtrér status', 'Alle statusser')
    await choose(page, 'Filtrér tag', 'design')
    await name.fill('Andet')
    await save.click()
    await name.fill('Sprint')
    await save.click()
    // By keyboard: the emptied entry disables "Gem", so the focus goes on in the entry for the next name.
    await name.fill('sprint')
    await save.focus()
    await page.keyboard.press('Enter')
    await expect.poll(() => name.evaluate((entry) => entry === document.activeElement)).toBe(true)
    await page.waitForFunction(() => JSON.parse(localStorage.getItem('vestrand-workspace') ?? '{}').projects?.[0].board.presets.length === 3)
    expect(await storedPresets(page)).toEqual(['Andet:design', 'Sprint:design', 'sprint:design'])

    // One undo takes back only the last save.
    await page.keyboard.press('Escape')
    await page.click('.work-heading h2', { button: 'right' })
    await page.click('[aria-label=Appmenu] [role=menuitem]:has-text("Fortryd")')
    await page.waitForFunction(() => JSON.parse(localStorage.getItem('vestrand-workspace') ?? '{}').projects?.[0].board.presets.length === 2)

    // A stale status, a search text: applying "Andet" sets all seven fields and keeps the search.
    await openMenu(page)
    await choose(page, 'Filtrér status', 'Afsluttet')
    await choose(page, 'Filtrér tag', 'Alle tags')
    await menu(page).locator('input[placeholder="Titel, beskrivelse, tags…"]').fill('skit')
    await choose(page, 'Anvend filter', 'Andet')
    await page.waitForFunction(() => document.querySelectorAll('.work-card').length === 1)
    expect(await shownCards(page)).toEqual(['t-sketch'])
    expect(await menu(page).locator('[aria-label="Filtrér status"]').textContent()).toBe('Alle statusser')
    expect(await menu(page).locator('[aria-label="Filtrér tag"]').textContent()).toBe('design')
    expect(await menu(page).locator('[aria-label="Anvend filter"]').textContent()).toBe('Vælg filter')
    expect(await menu(page).locator('input[placeholder="Titel, beskrivelse, tags…"]').inputValue()).toBe('skit')
  })

  test('stored presets named "" or twice list each usable name once', async () => {
    const page = await browser.sharedPage()
    const project = workProject()
    const preset = (name: string, tag: string) => ({ name, phase: '', status: '', priority: '', tag, overdue: false, dateFrom: '', dateTo: '' })
    project.board.presets = [preset('', 'byg'), preset('To', 'design'), preset('To', 'byg')]
    await openProjectView(page, workWorkspace({}, project), 'Arbejdsflow')
    await page.waitForSelector('.work-card')
    await openMenu(page)
    await menu(page).locator('[aria-label="Anvend filter"]').click()
    expect(await page.locator('[role=option]').allTextContents()).toEqual(['Vælg filter', 'To'])
    await page.locator('[role=option]:has-text("To")').click()
    await page.waitForFunction(() => document.querySelectorAll('.work-card').length === 1)
    expect(await shownCards(page)).toEqual(['t-sketch'])
  })

  test('in the smallest window the menu ends inside it, scrolls, and "Nulstil filtre" takes a click', async () => {
    const page = await browser.newPage({ viewport: { width: 960, height: 640 } })
    const project = workProject()
    project.board.presets = [{ name: 'Byg', phase: '', status: '', priority: '', tag: 'byg', overdue: false, dateFrom: '', dateTo: '' }]
    await openProjectView(page, workWorkspace({}, project), 'Arbejdsflow')
    await page.waitForSelector('.work-card')
    await openMenu(page)
    await choose(page, 'Filtrér status', 'Blokeret')
    await page.waitForSelector('.filter-active-dot')
    const fit = await menu(page).evaluate((panel) => {
      const box = panel.getBoundingClientRect()
      return { top: box.top >= 0, bottom: box.bottom <= innerHeight, scrolls: panel.scrollHeight > panel.clientHeight }
    })
    expect(fit).toEqual({ top: true, bottom: true, scrolls: true })
    await menu(page).locator('button:has-text("Nulstil filtre")').click()
    await page.waitForFunction(() => document.querySelector('.filter-active-dot') === null)
    await page.screenshot({ path: 'shots/filter-menu-960.png' })
  })
})
