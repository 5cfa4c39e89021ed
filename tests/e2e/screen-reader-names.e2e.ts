import { describe, expect, test } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { folderStackWorkspace, storeWorkspace } from './app-fixtures'
import { openHarness, useBrowser } from './support/browser'

// What a screen reader reads of the shell: names of searches, menus and controls, and the toast over a dialog.
const browser = useBrowser({ context: { viewport: { width: 1440, height: 900 } } })

async function openShell(): Promise<Page> {
  const page = await browser.sharedPage()
  await storeWorkspace(page, folderStackWorkspace({ defaultZoom: 0.5 }))
  await openHarness(page, 'app-shell')
  await page.locator('.folder-chip').first().waitFor()
  return page
}

const openProject = (page: Page) => page.evaluate(() => window.appHarness.store.getState().openProject('p-basic'))

/** The element's name as the browser's accessibility tree gives it. */
async function nameOf(control: Locator): Promise<string> {
  const line = (await control.ariaSnapshot()).split('\n')[0]
  return /^- \w+ "(.*)"/.exec(line)?.[1] ?? ''
}

const visibleText = (control: Locator) => control.evaluate((element) => (element as HTMLElement).innerText.replace(/\s+/g, ' ').trim())

describe('names a screen reader reads', () => {
  test('the palette names its search field by its placeholder and its list in Danish; the filter menu is named by its heading', async () => {
    const page = await openShell()
    await openProject(page)
    await page.locator('.react-flow__node-task').first().waitFor()

    await page.keyboard.press('Control+k')
    await page.locator('[cmdk-input]').waitFor()
    expect(await page.getByRole('combobox', { name: 'Søg i alt, eller vælg en kommando…', exact: true }).count()).toBe(1)
    expect(await page.getByRole('listbox', { name: 'Resultater', exact: true }).count()).toBe(1)
    await page.keyboard.press('Escape')
    await page.locator('[cmdk-input]').waitFor({ state: 'detached' })

    await page.getByRole('button', { name: 'Filter' }).first().click()
    await expect.poll(() => page.getByRole('dialog', { name: 'Vis det relevante', exact: true }).count()).toBe(1)
  })

  test('the stack badge, the folder card and the open folder\'s projects are named by what they show, then what they do', async () => {
    const page = await openShell()
    const card = page.locator('.expanding-folder-card')
    const rows: [string, () => Promise<Locator>, RegExp][] = [
      ['folder card', async () => card, /^Kunder 2 projekter .* Åbn mappe$/],
      [
        'project in the open folder',
        async () => {
          await card.click()
          return page.locator('.folder-expanded-project').first()
        },
        / Åbn projekt$/,
      ],
      [
        'stack badge, closed',
        async () => {
          await page.keyboard.press('Escape')
          await openProject(page)
          return page.locator('.stack-badge')
        },
        /^3 opgaver Vis alle, fold kortstak ud$/,
      ],
      [
        'stack badge, open',
        async () => {
          await page.locator('.stack-badge').click()
          await expect.poll(() => page.locator('.stack-badge').getAttribute('aria-expanded')).toBe('true')
          return page.locator('.stack-badge')
        },
        /^3 opgaver Saml kortstak$/,
      ],
    ]
    for (const [what, reach, expected] of rows) {
      const control = await reach()
      await control.waitFor()
      const name = await nameOf(control)
      expect(name, what).toMatch(expected)
      expect(name.startsWith(await visibleText(control)), `${what}: "${name}" begins with what it shows`).toBe(true)
    }
  })

  test('lists, tab lists and project cards carry their own names, whatever the page has drawn', async () => {
    const page = await openShell()
    expect(await page.getByRole('tablist', { name: 'Vis projekter', exact: true }).count()).toBe(1)
    // A card's name is its project's name alone, not the text its drawing happens to hold.
    const cards = page.locator('.project-open')
    const titles = await page.locator('.project-open .project-title').allTextContents()
    expect(titles.length).toBeGreaterThan(0)
    for (const [index, title] of titles.entries()) expect(await nameOf(cards.nth(index))).toBe(title.trim())

    await openProject(page)
    await page.getByRole('combobox', { name: 'Tidsopløsning' }).click()
    await expect.poll(() => page.getByRole('listbox', { name: 'Tidsopløsning', exact: true }).count()).toBe(1)
    await page.keyboard.press('Escape')
    await page.getByRole('listbox').waitFor({ state: 'detached' })
  })

  test('every date picker opens a calendar named in Danish: by its own label, else by its field', async () => {
    const page = await openShell()
    await openProject(page)
    await page.locator('.react-flow__node-task').first().waitFor()
    const calendar = page.locator('[role=dialog]:has([data-slot=calendar])')
    const pickers: [string, () => Promise<Locator>, string][] = [
      [
        'project dialog',
        async () => {
          await page.getByRole('button', { name: 'Omdøb projekt' }).click()
          return page.getByRole('dialog', { name: 'Projektindstillinger' }).locator('.field', { hasText: 'Slutdato' }).locator('.date-picker')
        },
        'Slutdato',
      ],
      [
        'task panel',
        async () => {
          await page.keyboard.press('Escape')
          await page.getByRole('dialog', { name: 'Projektindstillinger' }).waitFor({ state: 'detached' })
          await page.evaluate(() => window.appHarness.store.getState().openTask('t3'))
          return page.locator('.task-sheet .date-picker').first()
        },
        'Opgavens startdato',
      ],
    ]
    for (const [where, reach, name] of pickers) {
      const trigger = await reach()
      await trigger.click()
      await calendar.waitFor()
      expect(await nameOf(calendar), where).toBe(name)
      await page.keyboard.press('Escape')
      await calendar.waitFor({ state: 'detached' })
    }
  })

  test('a toast shown while a dialog is open stays in the accessibility tree', async () => {
    const page = await openShell()
    await page.getByRole('button', { name: 'Sikkerhedskopier' }).first().click()
    const dialog = page.getByRole('dialog', { name: 'Dine sikkerhedskopier' })
    await dialog.waitFor()
    await dialog.getByRole('button', { name: 'Opret backup nu' }).click()
    await page.locator('.toast', { hasText: 'Backup oprettet' }).waitFor()
    // Roles are looked up as the tree has them: what the dialog hides from screen readers is not found.
    expect(await page.getByRole('status').filter({ hasText: 'Backup oprettet' }).count()).toBe(1)
    expect(await page.locator('body').ariaSnapshot()).toContain('status: Backup oprettet')
  })
})
