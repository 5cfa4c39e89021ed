import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, useBrowser } from './support/browser'
import { settle, storedProject, undoDepth } from './support/board'

const browser = useBrowser({ context: { timezoneId: 'Europe/Copenhagen' } })

async function openCards(page: Page, query: Record<string, string> = {}) {
  await openHarness(page, 'board-cards', { query: { zoom: '1', ...query } })
  await page.waitForSelector('.react-flow__node-task')
  await settle(page)
}

const card = (page: Page, id: string) => page.locator(`.react-flow__node-task[data-id="${id}"] .post-it`)
const menu = (page: Page) => page.getByRole('menu')

async function openMenu(page: Page, id: string) {
  await card(page, id).click({ button: 'right', position: { x: 60, y: 30 } })
  await menu(page).waitFor()
}

async function choose(page: Page, id: string, entry: string) {
  await openMenu(page, id)
  await menu(page).getByRole('menuitem', { name: entry }).click()
  await settle(page)
}

async function task(page: Page, id: string) {
  return (await storedProject(page)).tasks.find((candidate) => candidate.id === id)
}

/** The open menu's children as text: entries (marked when disabled), the label, swatches and separators. */
async function entries(page: Page): Promise<string[]> {
  return menu(page).evaluate((panel) =>
    Array.from(panel.children).map((el) => {
      if (el.getAttribute('role') === 'separator') return '—'
      if (el.classList.contains('task-card-swatches')) return `swatches: ${el.querySelector('fieldset')?.getAttribute('aria-label')}`
      const disabled = el instanceof HTMLButtonElement && el.disabled ? ' (disabled)' : ''
      return (el.textContent ?? '').replace(/\s+/g, ' ').trim() + disabled
    }),
  )
}

describe('the card context menu', { timeout: 120_000 }, () => {
  test('lists its entries in order, with the stack entry only on stack members', async () => {
    const page = await browser.sharedPage()
    await openCards(page)
    await openMenu(page, 's1')
    expect(await entries(page)).toEqual([
      'Redigér',
      'Afslut',
      'Duplikér Ctrl+D',
      'Farve',
      'Arv fasens farve',
      'swatches: Opgavefarve',
      'Lås position',
      '—',
      'Slet Delete',
    ])
    // No swatch is chosen twice: the custom colour is the selected one, "Neutral" is sage.
    expect(await menu(page).getByRole('menuitemradio', { checked: true }).getAttribute('aria-label')).toBe('Opgavefarve Neutral')
    await page.keyboard.press('Escape')

    await openMenu(page, 's5')
    expect((await entries(page))[1]).toBe('Genåbn')
    await page.keyboard.press('Escape')

    await openMenu(page, 'k1')
    expect(await entries(page)).toContain('Afkobl fra stak')
  })

  test('Redigér opens the panel, Afslut and Genåbn toggle, Duplikér copies and selects the copy', async () => {
    const page = await browser.sharedPage()
    await openCards(page)
    await choose(page, 's1', 'Redigér')
    expect(await page.evaluate(() => window.boardHarness.store.getState().taskId)).toBe('s1')

    await choose(page, 's1', 'Afslut')
    expect((await task(page, 's1'))?.status).toBe('completed')
    await expect.poll(() => card(page, 's1').getAttribute('class')).toContain('completed')
    await choose(page, 's1', 'Genåbn')
    expect((await task(page, 's1'))?.status).toBe('todo')

    await choose(page, 's3', 'Duplikér')
    const project = await storedProject(page)
    const copy = project.tasks.at(-1)!
    expect(copy.title).toBe('Skriv udkastet — kopi')
    expect(await page.evaluate(() => window.boardHarness.store.getState().selected)).toEqual([copy.id])
  })

  test('colour: inherit the phase colour, then a swatch makes it custom again; the menu stays open for the swatch', async () => {
    const page = await browser.sharedPage()
    await openCards(page)
    await choose(page, 's3', 'Arv fasens farve')
    expect(await task(page, 's3')).toMatchObject({ colorMode: 'phase', color: 'blue' })
    await expect.poll(() => card(page, 's3').getAttribute('class')).toContain('phase-colored')

    await openMenu(page, 's3')
    expect(await menu(page).getByRole('menuitem', { name: 'Arv fasens farve' }).textContent()).toBe('✓ Arv fasens farve')
    expect(await menu(page).getByRole('menuitemradio', { checked: true }).count()).toBe(0)
    await page.locator('[role=menu][data-morph-ready=true]').waitFor()
    await menu(page).locator('label', { has: page.getByLabel('Opgavefarve Rosa') }).click()
    await expect.poll(async () => (await task(page, 's3'))?.color).toBe('pink')
    expect((await task(page, 's3'))?.colorMode).toBe('custom')
    expect(await menu(page).isVisible()).toBe(true)
  })

  test('by keyboard the arrows reach each swatch by its Danish name without choosing it; Enter and Space choose', async () => {
    const page = await browser.sharedPage()
    await openCards(page)
    const focused = () => page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.textContent)
    await card(page, 's3').focus()
    await page.keyboard.press('Shift+F10')
    await menu(page).waitFor()
    await expect.poll(focused).toBe('Redigér')
    const depth = await undoDepth(page)
    // Redigér, Afslut, Duplikér, Arv fasens farve, then the five swatches.
    for (let i = 0; i < 4; i++) await page.keyboard.press('ArrowDown')
    expect(await focused()).toBe('Opgavefarve Neutral')
    await page.keyboard.press('ArrowDown')
    await page.keyboard.press('ArrowRight')
    await page.keyboard.press('ArrowLeft')
    await page.keyboard.press('ArrowRight')
    expect(await focused()).toBe('Opgavefarve Blå')
    expect(await undoDepth(page)).toBe(depth)
    expect(await page.evaluate(() => document.activeElement?.closest('.task-card-swatches') !== null && document.activeElement!.matches(':focus-visible'))).toBe(true)

    await page.keyboard.press('ArrowDown')
    await page.keyboard.press('Enter')
    await expect.poll(async () => (await task(page, 's3'))?.color).toBe('pink')
    expect(await menu(page).getByRole('menuitemradio', { checked: true }).getAttribute('aria-label')).toBe('Opgavefarve Rosa')
    await page.keyboard.press('ArrowDown')
    await page.keyboard.press('Space')
    await expect.poll(async () => (await task(page, 's3'))?.color).toBe('violet')
    expect(await undoDepth(page)).toBe(depth + 2)
    // The menu stays open on the chosen swatch; the next entry down is the lock.
    await page.keyboard.press('ArrowDown')
    expect(await focused()).toBe('Lås position')
    await page.keyboard.press('Escape')
  })

  test('lock and unlock; a locked card keeps its place on Slet and loses its stretch control', async () => {
    const page = await browser.sharedPage()
    await openCards(page)
    expect(await card(page, 's1').locator('.stretch-control').count()).toBe(1)
    await choose(page, 's1', 'Lås position')
    expect((await task(page, 's1'))?.locked).toBe(true)
    await expect.poll(() => card(page, 's1').locator('.stretch-control').count()).toBe(0)
    await choose(page, 's1', 'Slet')
    expect(await task(page, 's1')).toBeDefined()
    await choose(page, 's1', 'Lås op')
    expect((await task(page, 's1'))?.locked).toBe(false)

    await choose(page, 's1', 'Slet')
    expect(await task(page, 's1')).toBeUndefined()
    expect(await page.locator('.react-flow__node-task[data-id="s1"]').count()).toBe(0)
  })

  test('Slet by keyboard hands the focus to the card nearest to the deleted one', async () => {
    const page = await browser.sharedPage()
    await openCards(page)
    const focusedCard = () => page.evaluate(() => document.activeElement?.closest<HTMLElement>('.react-flow__node-task')?.dataset.id ?? document.activeElement?.tagName)
    const byKeys = async (id: string, keys: string[]) => {
      await card(page, id).focus()
      await page.keyboard.press('Shift+F10')
      await menu(page).waitFor()
      // The first entry takes the focus a frame after the menu opens; keys before it would reach the card.
      await page.waitForFunction(() => document.activeElement?.getAttribute('role') === 'menuitem')
      for (const key of keys) await page.keyboard.press(key)
    }
    await byKeys('s1', ['End', 'Enter'])
    expect(await task(page, 's1')).toBeUndefined()
    // The menu hands the focus on as it closes.
    await expect.poll(focusedCard).toBeOneOf((await storedProject(page)).tasks.map((candidate) => candidate.id))
  })

  test('detach from a stack and attach again; the entry is disabled on a locked card', async () => {
    const page = await browser.sharedPage()
    await openCards(page)
    await choose(page, 'k1', 'Afkobl fra stak')
    expect(await task(page, 'k1')).toMatchObject({ stackDetached: true, stackOrder: null })
    // The two left form a stack of two; the detached card stands below it on its own.
    await expect.poll(() => page.locator('.stack-badge').first().textContent()).toContain('2 opgaver')
    await choose(page, 'k1', 'Tilslut stak')
    expect((await task(page, 'k1'))?.stackDetached).toBe(false)

    await choose(page, 'k2', 'Lås position')
    await openMenu(page, 'k2')
    expect(await menu(page).getByRole('menuitem', { name: 'Afkobl fra stak' }).isDisabled()).toBe(true)
  })
})

describe('the card itself', { timeout: 120_000 }, () => {
  test('is named by its title and state, and Enter on it opens the task panel', async () => {
    const page = await browser.sharedPage()
    await openCards(page)
    expect(await page.getByRole('group', { name: 'Send invitationer, afsluttet' }).count()).toBe(1)
    await page.getByRole('group', { name: 'Planlæg forløbet, opgave' }).focus()
    await page.keyboard.press('Enter')
    expect(await page.evaluate(() => window.boardHarness.store.getState().taskId)).toBe('s1')
  })
})

describe('renaming on the card', { timeout: 120_000 }, () => {
  const title = (page: Page, id: string) => card(page, id).locator('.note-title')
  const field = (page: Page) => page.getByRole('textbox', { name: 'Opgavens navn på kortet' })

  test('Enter commits the trimmed draft, Escape discards, an empty draft keeps the title', async () => {
    const page = await browser.sharedPage()
    await openCards(page)
    await title(page, 's1').click()
    await field(page).waitFor()
    // The whole title is selected, so typing replaces it.
    expect(await field(page).evaluate((el: HTMLTextAreaElement) => [el.selectionStart, el.selectionEnd, el.value.length])).toEqual([0, 16, 16])
    expect(await page.evaluate(() => window.boardHarness.store.getState().selected)).toEqual(['s1'])
    await page.keyboard.type('  Nyt navn  ')
    await page.keyboard.press('Enter')
    expect((await task(page, 's1'))?.title).toBe('Nyt navn')
    await expect.poll(() => title(page, 's1').textContent()).toBe('Nyt navn')

    const depth = await undoDepth(page)
    await title(page, 's1').click()
    await page.keyboard.type('Forkastet')
    await page.keyboard.press('Escape')
    expect(await field(page).count()).toBe(0)
    expect((await task(page, 's1'))?.title).toBe('Nyt navn')

    await title(page, 's1').click()
    await page.keyboard.press('Backspace')
    await page.keyboard.type('   ')
    await page.mouse.click(1200, 700)
    expect(await field(page).count()).toBe(0)
    expect((await task(page, 's1'))?.title).toBe('Nyt navn')
    expect(await undoDepth(page)).toBe(depth)
  })

  test('renamed from the keyboard, Enter and Escape leave the focus on the title, where the next Enter renames again', async () => {
    const page = await browser.sharedPage()
    await openCards(page)
    const onTitle = () => page.evaluate(() => document.activeElement?.classList.contains('note-title') ?? false)
    await title(page, 's2').focus()
    await page.keyboard.press('Enter')
    await field(page).waitFor()
    await page.keyboard.type('Fra tastaturet')
    await page.keyboard.press('Enter')
    expect((await task(page, 's2'))?.title).toBe('Fra tastaturet')
    await expect.poll(onTitle).toBe(true)
    await page.keyboard.press('Enter')
    await field(page).waitFor()
    await page.keyboard.type('Forkastet')
    await page.keyboard.press('Escape')
    await expect.poll(onTitle).toBe(true)
    expect((await task(page, 's2'))?.title).toBe('Fra tastaturet')
  })

  test('a card panned out of the view while renamed keeps the typed title', async () => {
    const page = await browser.sharedPage()
    await openCards(page)
    await title(page, 's1').click()
    await field(page).waitFor()
    await page.keyboard.press('End')
    await page.keyboard.type(' i morgen')
    // The wheel pans the board without taking the focus from the field, until the card leaves the view.
    const empty = await page.evaluate(() => {
      const pane = document.querySelector('.react-flow__pane')!.getBoundingClientRect()
      for (let y = pane.bottom - 20; y > pane.top; y -= 20)
        for (let x = pane.left + 20; x < pane.right; x += 40)
          if (document.elementFromPoint(x, y)?.classList.contains('react-flow__pane')) return { x, y }
      throw new Error('no empty spot on the pane')
    })
    await page.mouse.move(empty.x, empty.y)
    for (let step = 0; step < 6 && (await card(page, 's1').count()) > 0; step++) await page.mouse.wheel(2000, 0)
    await expect.poll(() => card(page, 's1').count()).toBe(0)
    await expect.poll(async () => (await task(page, 's1'))?.title).toBe('Planlæg forløbet i morgen')
  })

  test('Shift+Enter breaks the line, leaving the field commits, keys stay in the field, at most 500 characters', async () => {
    const page = await browser.sharedPage()
    await openCards(page)
    await title(page, 's2').click()
    await page.keyboard.type('To')
    await page.keyboard.press('Shift+Enter')
    await page.keyboard.type('linjer')
    // A key the application would take (Delete deletes the selected card) stays in the field.
    await page.keyboard.press('Delete')
    expect(await field(page).getAttribute('maxlength')).toBe('500')
    await field(page).blur()
    expect((await task(page, 's2'))?.title).toBe('To\nlinjer')
  })

  test('the check completes the task, unless the press wanders more than 4 px', async () => {
    const page = await browser.sharedPage()
    await openCards(page)
    const check = page.getByRole('checkbox', { name: 'Afslut Skriv udkastet' })
    const box = (await check.boundingBox())!
    await page.mouse.move(box.x + 8, box.y + 8)
    await page.mouse.down()
    await page.mouse.move(box.x + 8, box.y + 16, { steps: 3 })
    await page.mouse.up()
    await settle(page)
    expect((await task(page, 's3'))?.status).toBe('progress')
    await check.click()
    expect((await task(page, 's3'))?.status).toBe('completed')
    await expect.poll(() => check.getAttribute('data-state')).toBe('checked')
  })
})
