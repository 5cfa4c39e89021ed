import { describe, expect, test } from 'vitest'
import type { Locator, Page } from 'playwright-core'
import { folderStackWorkspace, storeWorkspace } from './app-fixtures'
import { openHarness, settle, useBrowser } from './support/browser'

// The window sizes that leave the shell least room: the default window at app size 150 %, and the smallest at 100 %.
const sizes = [
  { name: '1440 × 940 at 150 %', viewport: { width: 1440, height: 940 }, uiScale: 1.5 },
  { name: '960 × 640 at 100 %', viewport: { width: 960, height: 640 }, uiScale: 1 },
] as const

const browser = useBrowser()

async function openShell(size: (typeof sizes)[number]): Promise<Page> {
  const page = await browser.sharedPage()
  await page.setViewportSize(size.viewport)
  await storeWorkspace(page, folderStackWorkspace({ defaultZoom: 0.5, uiScale: size.uiScale }))
  await openHarness(page, 'app-shell', { motion: 'off' })
  await page.locator('.folder-chip').first().waitFor()
  await page.evaluate(() => window.appHarness.store.getState().openProject('p-basic'))
  await page.locator('.react-flow__node-task').first().waitFor()
  await settle(page)
  return page
}

/** Whether a press at the control's centre lands on it, inside the window. */
function hitAtCentre(control: Locator): Promise<boolean> {
  return control.evaluate((element) => {
    const box = element.getBoundingClientRect()
    const [x, y] = [box.left + box.width / 2, box.top + box.height / 2]
    if (x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) return false
    const hit = document.elementFromPoint(x, y)
    return !!hit && (hit === element || element.contains(hit))
  })
}

const box = (control: Locator) => control.evaluate((element) => element.getBoundingClientRect().toJSON() as DOMRect)
const overlap = (a: DOMRect, b: DOMRect) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom

describe.each(sizes)('$name', (size) => {
  test('every sidebar link is in view or reached by the wheel over the sidebar, and then opens its view', async () => {
    const page = await openShell(size)
    const sidebar = page.locator('aside.sidebar')
    const links = [
      ['Overblik', '.overview'],
      ['Opgaveliste', '.list-view'],
      ['Tidslinje', '.gantt-view'],
      ['Kalender', '.calendar-view'],
      ['Arbejdsflow', '.work-view'],
    ] as const
    for (const [label, root] of links) {
      const link = sidebar.getByRole('button', { name: label })
      const searchBox = await box(sidebar.getByRole('button', { name: 'Søg eller skriv kommando' }))
      // As a user would: the wheel over the links, a little at a time, until the link can be pressed.
      for (let turn = 0; turn < 8 && !(await hitAtCentre(link)); turn++) {
        await page.mouse.move(searchBox.left + searchBox.width / 2, searchBox.bottom + 60)
        await page.mouse.wheel(0, 80)
        await settle(page)
      }
      expect(await hitAtCentre(link), `${label} can be pressed`).toBe(true)
      await link.click()
      await page.locator(root).first().waitFor()
    }
    for (const label of ['Sikkerhedskopier', 'Indstillinger']) {
      expect(await hitAtCentre(sidebar.getByRole('button', { name: label })), label).toBe(true)
    }
  })

  test("the project dialog's buttons stay in view while its fields scroll", async () => {
    const page = await openShell(size)
    await page.getByRole('button', { name: 'Omdøb projekt' }).click()
    const dialog = page.getByRole('dialog', { name: 'Projektindstillinger' })
    await dialog.waitFor()
    await settle(page)
    for (const label of ['Annullér', 'Gem ændringer']) {
      expect(await hitAtCentre(dialog.getByRole('button', { name: label })), `${label} before scrolling`).toBe(true)
    }
    // The fields scroll beneath the buttons; at the end the last of them shows and the buttons are still there.
    const summary = dialog.locator('.period-summary')
    const panel = await box(dialog)
    await page.mouse.move(panel.left + panel.width / 2, panel.top + panel.height / 2)
    await page.mouse.wheel(0, 2000)
    await expect.poll(() => hitAtCentre(summary)).toBe(true)
    for (const label of ['Annullér', 'Gem ændringer']) {
      expect(await hitAtCentre(dialog.getByRole('button', { name: label })), `${label} after scrolling`).toBe(true)
    }
    expect(await hitAtCentre(dialog.getByRole('heading', { name: 'Projektindstillinger' }))).toBe(true)
    await page.keyboard.press('Escape')
    await dialog.waitFor({ state: 'detached' })
  })

  test('the zoom bar leaves "Ny fase" and the minimap free, and each of their controls can be pressed', async () => {
    const page = await openShell(size)
    const newPhase = page.getByRole('button', { name: 'Ny fase' })
    const bar = page.locator('.board-controls')
    const minimap = page.locator('.board-minimap')
    expect(overlap(await box(bar), await box(newPhase)), 'the zoom bar over "Ny fase"').toBe(false)
    expect(overlap(await box(bar), await box(minimap)), 'the zoom bar over the minimap').toBe(false)
    expect(await hitAtCentre(newPhase)).toBe(true)
    for (const control of await bar.locator('button').all()) expect(await hitAtCentre(control), (await control.getAttribute('aria-label')) ?? 'a zoom control').toBe(true)
  })
})
