import type { Page } from 'playwright-core'
import { describe, expect, test } from 'vitest'
import { basicProject, fixtureWorkspace } from '../harness/pages/board-fixtures'
import { storeWorkspace } from './app-fixtures'
import { openApp, settle, useBrowser } from './support/browser'
import { openExportDialog } from './support/export'
import { pressWithoutMove } from './support/press'

const browser = useBrowser()

/** A small workspace of one project, "Plan & proces", exported at 4× by default; the dashboard shows. */
async function openWorkspace(page: Page): Promise<void> {
  const project = basicProject()
  project.name = 'Plan & proces'
  const workspace = fixtureWorkspace(project)
  workspace.settings.pngScale = 4
  await storeWorkspace(page, workspace)
  await openApp(page)
}

async function openPlan(page: Page): Promise<void> {
  await openWorkspace(page)
  await page.locator('.project-open', { hasText: 'Plan & proces' }).click()
  await page.locator('.project-view .react-flow').waitFor()
}

const dialog = (page: Page) => page.locator('.export-dialog')
const combo = (page: Page, label: string) => dialog(page).getByRole('combobox', { name: label })

async function choose(page: Page, label: string, option: string): Promise<void> {
  await combo(page, label).click()
  await page.getByRole('option', { name: option, exact: true }).click()
  await expect.poll(() => combo(page, label).textContent()).toBe(option)
}

describe('every control answers its first press', () => {
  test('export dialog: Format opens on the first click after the scale, switch, area and phase choices', async () => {
    const page = await browser.sharedPage()
    await openPlan(page)
    await openExportDialog(page)
    for (const scale of ['1× · Standard', '2× · Skarp', '4× · Ekstra skarp']) await choose(page, 'PNG-skala', scale)
    for (const name of ['Fasenavne', 'Tidslinje']) {
      const toggle = dialog(page).locator('.switch-row', { hasText: name }).getByRole('switch')
      await toggle.click()
      await toggle.click()
    }
    await choose(page, 'Eksportområde', 'Valgte opgaver')
    await dialog(page).getByRole('button', { name: 'Eksportér' }).click()
    await dialog(page).locator('.form-error[role=alert]').waitFor()
    await choose(page, 'Eksportområde', 'Valgte faser')
    const grundlag = dialog(page).locator('.check-option', { hasText: 'Grundlag' }).getByRole('checkbox')
    await grundlag.click()
    await grundlag.click()
    // Down at the switches, Format stands above the options' scrolled part. A click brings it into view and presses
    // it, often before the next frame, which delivers that scroll's event after the opening: here in one task, so always.
    await combo(page, 'Eksportformat').evaluate((trigger) => {
      let column = trigger.parentElement!
      while (getComputedStyle(column).overflowY !== 'auto') column = column.parentElement!
      column.dataset.options = ''
      column.scrollTo(0, column.scrollHeight)
    })
    await settle(page)
    const scrolled = await combo(page, 'Eksportformat').evaluate((trigger) => {
      const column = trigger.closest('[data-options]')!
      const before = column.scrollTop
      trigger.scrollIntoView({ block: 'nearest' })
      const { left, top, width, height } = trigger.getBoundingClientRect()
      const at = { bubbles: true, cancelable: true, button: 0, buttons: 1, pointerType: 'mouse', isPrimary: true, clientX: left + width / 2, clientY: top + height / 2 }
      trigger.dispatchEvent(new PointerEvent('pointerdown', at))
      trigger.dispatchEvent(new PointerEvent('pointerup', { ...at, buttons: 0 }))
      trigger.dispatchEvent(new MouseEvent('click', { ...at, buttons: 0 }))
      return before - column.scrollTop
    })
    expect(scrolled).toBeGreaterThan(0)
    await settle(page)
    await page.getByRole('option', { name: 'PDF · Dokument', exact: true }).waitFor()
    expect(await combo(page, 'Eksportformat').getAttribute('aria-expanded')).toBe('true')
  })

  // The pointer enters with the press in one input when a control was drawn under a still pointer.
  test('a press that comes with the pointer opens the project card menu, with the keys in it', async () => {
    const page = await browser.newPage()
    await openWorkspace(page)
    // The press's own focus, meant for the button the menu replaced, must not take the opened menu's keys to the page
    // (a pointer the placed menu comes under may give them back later: every such loss counts).
    await page.evaluate(() => {
      const seen = window as unknown as { __lostToPage: number }
      seen.__lostToPage = 0
      const lost = (event: FocusEvent) => {
        if (event.target instanceof Element && event.target.closest('[role=menu]') && !event.relatedTarget) seen.__lostToPage += 1
      }
      addEventListener('focusout', lost, true)
    })
    const card = page.locator('.project-card', { hasText: 'Plan & proces' })
    await pressWithoutMove(page, '.project-card [aria-label=Projektmenu]')
    await page.getByRole('menu').getByRole('menuitem', { name: 'Redigér projekt' }).waitFor()
    await page.keyboard.press('ArrowDown')
    await expect.poll(() => page.evaluate(() => document.activeElement?.textContent?.trim())).toBe('Redigér projekt')
    expect(await page.evaluate(() => (window as unknown as { __lostToPage: number }).__lostToPage)).toBe(0)
    await page.keyboard.press('Escape')
    await page.getByRole('menu').waitFor({ state: 'detached' })
    await expect.poll(() => card.getByRole('button', { name: 'Projektmenu' }).getAttribute('aria-expanded')).toBe('false')
  })

  // The dashboard's first frame can come long after it is put in (a busy machine, the host's work on the main thread):
  // a place read in between, as a script aiming the pointer reads it, must be where the button is then drawn.
  test('back on "Projekter", a card\'s menu button is where the page first lays it out: a click aimed there opens its menu', async () => {
    const page = await browser.sharedPage()
    await openWorkspace(page)
    await page.locator('.project-open', { hasText: 'Plan & proces' }).click()
    await page.locator('.project-view .react-flow').waitFor()
    await page.evaluate(() => {
      // In the task that puts the dashboard in, before any frame.
      const observer = new MutationObserver(() => {
        const button = document.querySelector('.project-card [aria-label=Projektmenu]')
        if (!button) return
        observer.disconnect()
        const { left, top, width, height } = button.getBoundingClientRect()
        ;(window as unknown as { __aimed: { x: number; y: number } }).__aimed = { x: left + width / 2, y: top + height / 2 }
      })
      observer.observe(document.body, { childList: true, subtree: true })
    })
    await page.locator('button.side-link[aria-label="Projekter"]').click()
    await page.locator('.project-card').waitFor()
    const aimed = await page.evaluate(() => (window as unknown as { __aimed: { x: number; y: number } }).__aimed)
    await settle(page)
    await page.mouse.click(aimed.x, aimed.y)
    await page.getByRole('menu').or(page.locator('.project-view')).first().waitFor()
    expect(await page.locator('.project-view').count()).toBe(0)
    await page.getByRole('menu').getByRole('menuitem', { name: 'Redigér projekt' }).waitFor()
    await page.keyboard.press('Escape')
    await page.getByRole('menu').waitFor({ state: 'detached' })
  })

  test('a press beside an open board menu closes it and opens the resolution select', async () => {
    const page = await browser.sharedPage()
    await openPlan(page)
    await page.getByRole('button', { name: 'Boardindstillinger' }).click()
    await page.getByRole('menu').waitFor()
    // By the mouse itself: the page's own hit test decides where the press goes.
    const box = (await page.locator('.resolution-select').boundingBox())!
    await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2)
    await page.getByRole('listbox').waitFor()
    expect(await page.getByRole('menu').count()).toBe(0)
  })

  test('a press that comes with the pointer opens the board resolution select', async () => {
    const page = await browser.sharedPage()
    await openPlan(page)
    await pressWithoutMove(page, '.resolution-select')
    await page.getByRole('option', { name: 'Uge' }).waitFor()
    await page.getByRole('option', { name: 'Uge' }).click()
    await expect.poll(() => page.locator('.resolution-select').textContent()).toBe('Uge')
  })
})
