import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, useBrowser } from './support/browser'

// Folders on the dashboard's harness page: drops, dialogs, removal and the expanding folder card.
const browser = useBrowser({ context: { viewport: { width: 1440, height: 900 } } })

async function openDashboard(page: Page) {
  await openHarness(page, 'dashboard', { motion: 'off' })
  await page.locator('.project-card').first().waitFor()
}

const card = (page: Page, name: string) => page.locator('.project-card', { has: page.locator('.project-title', { hasText: name }) })
const chip = (page: Page, id: string) => page.locator(`.folder-chip[data-folder-id="${id}"]`)
const state = <T>(page: Page, read: (state: ReturnType<typeof window.dashboardHarness.store.getState>) => T) =>
  page.evaluate(`(${read.toString()})(window.dashboardHarness.store.getState())`) as Promise<T>
const folderOf = (page: Page, id: string) =>
  state(page, (s) => s.workspace!.projects.map((p) => [p.id, p.folderId] as const)).then((pairs) => new Map(pairs).get(id))
const historyLength = (page: Page) => state(page, (s) => s.history.length)
const cardNames = (page: Page) => page.locator('.project-card .project-title').allTextContents()

describe('folders', () => {
  test('a card dropped on a chip joins the folder, a second drop adds nothing, and "Uden mappe" takes it out again', async () => {
    const page = await browser.sharedPage()
    await openDashboard(page)
    const order = await cardNames(page)
    await card(page, 'Tom idé').dragTo(chip(page, 'f-work'))
    await expect.poll(() => folderOf(page, 'p-empty')).toBe('f-work')
    const entries = await historyLength(page)
    expect(await chip(page, 'f-work').locator('.folder-front-footer').textContent()).toContain('2 projekter')
    await card(page, 'Tom idé').dragTo(chip(page, 'f-work'))
    expect(await historyLength(page)).toBe(entries)
    await card(page, 'Tom idé').dragTo(page.getByRole('button', { name: 'Uden mappe' }))
    await expect.poll(() => folderOf(page, 'p-empty')).toBeNull()
    expect(await cardNames(page)).toEqual(order)
    expect(await chip(page, 'f-work').getAttribute('class')).not.toContain('folder-drop-active')
  })

  test('after a card is dropped on a folder one click opens a card menu, also when the engine gives that press no pointerdown', async () => {
    const page = await browser.newPage()
    // WebKitGTK's events around an HTML drag: no pointercancel for the press that began it, and no pointerdown for the next press.
    await page.addInitScript(() => {
      let dragged = false
      addEventListener('dragend', () => (dragged = true), true)
      addEventListener('pointercancel', (event) => event.isTrusted && event.stopImmediatePropagation(), true)
      addEventListener(
        'pointerdown',
        (event) => {
          if (!dragged || !event.isTrusted) return
          dragged = false
          event.stopImmediatePropagation()
        },
        true,
      )
    })
    await openDashboard(page)
    // The dragged card's own menu (built when the pointer came) and another card's, not yet built.
    for (const name of ['Tom idé', 'Skoleprojekt']) {
      await card(page, 'Tom idé').dragTo(chip(page, 'f-work'))
      await expect.poll(() => folderOf(page, 'p-empty')).toBe('f-work')
      // Pressed where it stands, as a person does: the press replaces the stand-in, which a locator's click takes for a miss.
      const box = (await card(page, name).getByRole('button', { name: 'Projektmenu' }).boundingBox())!
      await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2)
      await expect.poll(() => page.getByRole('menu').count()).toBe(1)
      await page.keyboard.press('Escape')
      await page.getByRole('menu').waitFor({ state: 'detached' })
    }
  })

  test('new folders: the suggested colour, a blank name refused, the filter back to all; removal undone in one step', async () => {
    const page = await browser.sharedPage()
    await openDashboard(page)
    await page.getByRole('button', { name: 'Uden mappe' }).click()
    expect(await page.getByRole('button', { name: 'Uden mappe', pressed: true }).count()).toBe(1)
    await page.getByRole('button', { name: 'Ny mappe' }).click()
    const dialog = page.getByRole('dialog', { name: 'Ny mappe' })
    // The balanced palette's first dark colour, since no folder uses it.
    expect(await dialog.getByLabel('Mappefarve Egen farve').isChecked()).toBe(true)
    expect(await dialog.getByLabel('Egen mappefarve').inputValue()).toBe('#77708f')
    await dialog.getByLabel('Mappenavn').fill('   ')
    await dialog.getByRole('button', { name: 'Opret mappe' }).click()
    expect(await dialog.isVisible()).toBe(true)
    expect(await state(page, (s) => s.workspace!.folders.length)).toBe(1)
    await dialog.getByLabel('Mappenavn').fill('  Privat  ')
    await dialog.getByRole('button', { name: 'Opret mappe' }).click()
    await dialog.waitFor({ state: 'detached' })
    expect(await state(page, (s) => s.workspace!.folders.map((f) => [f.name, f.color]))).toEqual([
      ['Arbejde', '#6388bc'],
      ['Privat', '#77708f'],
    ])
    expect(await page.getByRole('button', { name: 'Alle projekter' }).getAttribute('class')).toBe('active')
    // The filter's state is read out, not only drawn.
    expect(await page.getByRole('button', { name: 'Alle projekter', pressed: true }).count()).toBe(1)
    expect(await page.getByRole('button', { name: 'Uden mappe', pressed: false }).count()).toBe(1)

    const before = await state(page, (s) => JSON.stringify(s.workspace))
    await chip(page, 'f-work').locator('.folder-front-title').click({ button: 'right' })
    await page.getByRole('menuitem', { name: 'Fjern mappe, behold projekter' }).click()
    await expect.poll(() => folderOf(page, 'p-school')).toBeNull()
    expect(await chip(page, 'f-work').count()).toBe(0)
    await page.evaluate(() => window.dashboardHarness.store.getState().undo())
    expect(await state(page, (s) => JSON.stringify(s.workspace))).toBe(before)
  })

  test('by keyboard the folder dialogs start in the name field and give the focus back to their opener, closed or sent', async () => {
    const page = await browser.sharedPage()
    await openDashboard(page)
    const focused = () => page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent?.trim())
    const newFolder = page.getByRole('button', { name: 'Ny mappe' })
    for (const leave of ['Escape', 'Enter']) {
      await newFolder.focus()
      await page.keyboard.press('Enter')
      await expect.poll(focused).toBe('Mappenavn')
      await page.keyboard.type('Kladde')
      await page.keyboard.press(leave)
      await page.getByRole('dialog').waitFor({ state: 'detached' })
      await expect.poll(focused).toBe('Ny mappe')
    }
    expect(await state(page, (s) => s.workspace!.folders.map((f) => f.name))).toEqual(['Arbejde', 'Kladde'])

    // Rename, from the folder's own menu: the focus goes back to that menu's button.
    const settings = page.getByRole('button', { name: 'Mappeindstillinger Kladde' })
    await settings.focus()
    await page.keyboard.press('Enter')
    await page.getByRole('menuitem', { name: 'Omdøb mappe' }).press('Enter')
    await expect.poll(focused).toBe('Mappenavn')
    await page.keyboard.press('Escape')
    await page.getByRole('dialog').waitFor({ state: 'detached' })
    await expect.poll(focused).toBe('Mappeindstillinger Kladde')
  })

  test('the expanding card opens a dialog of its projects, keeps Tab inside, and Escape gives the focus back', async () => {
    const page = await browser.sharedPage()
    await openDashboard(page)
    await page.evaluate(() => (document.body.style.overflow = 'clip'))
    const button = page.getByRole('button', { name: /^Arbejde 1 projekt .* Åbn mappe$/ })
    await button.click()
    const dialog = page.getByRole('dialog', { name: 'Arbejde' })
    await dialog.waitFor()
    expect(await dialog.locator('.folder-expanded-project').count()).toBe(1)
    expect(await page.evaluate(() => document.body.style.overflow)).toBe('hidden')
    const close = dialog.getByRole('button', { name: 'Luk Arbejde' })
    await expect.poll(() => close.evaluate((element) => element === document.activeElement)).toBe(true)
    await page.keyboard.press('Tab')
    await page.keyboard.press('Tab')
    expect(await close.evaluate((element) => element === document.activeElement)).toBe(true)
    await page.keyboard.press('Shift+Tab')
    expect(await page.evaluate(() => document.activeElement?.closest('.folder-expanded-project')?.textContent)).toContain('Skoleprojekt')
    // The pointer leaves the card first, so only the focus could peek.
    await page.mouse.move(5, 5)
    await page.keyboard.press('Escape')
    await expect.poll(() => button.evaluate((element) => element === document.activeElement)).toBe(true)
    expect(await button.getAttribute('data-open')).toBe('false')
    expect(await page.evaluate(() => document.body.style.overflow)).toBe('clip')
    expect(await page.getByRole('dialog').count()).toBe(0)
  })
})
