import { describe, expect, test } from 'vitest'
import { openApp, useBrowser } from './support/browser'
import { seedStorage, workspaceFixture } from './app-fixtures'

const browser = useBrowser()

describe('application context menu and dialog mounting', { timeout: 120_000 }, () => {
  test('a right-click in the shell opens the app menu; "Indstillinger" mounts the settings dialog until it closes', async () => {
    const page = await browser.newPage()
    await seedStorage(page, workspaceFixture({ onboarded: true }))
    await openApp(page)
    await page.waitForSelector('.dashboard')
    expect(await page.locator('[role=dialog]').count()).toBe(0)

    await page.click('.dashboard-heading h1', { button: 'right' })
    const menu = page.locator('[aria-label=Appmenu]')
    await menu.waitFor()
    const entries = await menu.locator('[role=menuitem]').evaluateAll((items) =>
      items.map((item) => [item.textContent, (item as HTMLButtonElement).disabled]),
    )
    expect(entries).toEqual([
      ['Kopiér', false],
      ['Klip', false],
      ['Indsæt', false],
      ['Fortryd', true],
      ['Gentag', true],
      ['Indstillinger', false],
    ])

    await menu.locator('[role=menuitem]:has-text("Indstillinger")').click()
    await page.waitForSelector('[role=dialog] .dialog-form')
    await page.keyboard.press('Escape')
    await page.waitForFunction(() => document.querySelector('[role=dialog]') === null)
  })
})
