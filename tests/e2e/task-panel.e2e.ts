import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import type { BrowserContext, Page } from 'playwright-core'
import type { Project, Task } from '../../interface/model/schema'
import { openHarness, useBrowser } from './support/browser'
import { settle } from './support/board'

const browser = useBrowser()

let context: BrowserContext
let page: Page

// The shell on the basic board fixture, zoomed out so that every card is drawn beside the panel; one page for every case.
beforeAll(async () => {
  context = await browser.browser.newContext({ viewport: { width: 1600, height: 1000 } })
  page = await context.newPage()
  await openHarness(page, 'app-shell', { motion: 'off', query: { zoom: '0.4' } })
  await page.getByRole('button', { name: 'Harness-projekt' }).click()
  await page.locator('.react-flow__node-task').nth(5).waitFor()
  await settle(page)
})

afterAll(async () => {
  await context.close()
})

const panel = () => page.locator('.task-sheet')
const titleField = () => panel().getByRole('textbox', { name: 'Opgavens titel' })

const project = () => page.evaluate(() => window.appHarness.store.getState().currentProject()!) as Promise<Project>
const task = async (id: string): Promise<Task> => (await project()).tasks.find((candidate) => candidate.id === id)!
const historyLength = () => page.evaluate(() => window.appHarness.store.getState().history.length)
const taskId = () => page.evaluate(() => window.appHarness.store.getState().taskId)
const focusedName = () => page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.tagName)

async function openByCard(id: string, title: string) {
  await page.locator(`.react-flow__node[data-id=${id}] .note-bottom`).click()
  await expect.poll(() => titleField().inputValue()).toBe(title)
}

// The panel follows the store's open task, whatever opened it.
async function open(id: string, title: string) {
  await page.evaluate((task) => window.appHarness.store.getState().openTask(task), id)
  await expect.poll(() => titleField().inputValue()).toBe(title)
}

async function closed() {
  await page.waitForFunction(() => document.querySelector('.task-sheet') === null)
}

// The menu stays in the page while closed, inert.
const appMenuOpen = () =>
  page.evaluate(() => {
    const menu = document.querySelector('[role=menu][aria-label=Appmenu]')
    return !!menu && !menu.parentElement!.hasAttribute('inert') && getComputedStyle(menu).opacity === '1'
  })

async function appMenu(entry: 'Fortryd' | 'Gentag') {
  await page.locator('.topbar').click({ button: 'right', position: { x: 400, y: 10 } })
  await expect.poll(appMenuOpen).toBe(true)
  await page.locator('[aria-label=Appmenu] [role=menuitem]', { hasText: entry }).click()
  await expect.poll(appMenuOpen).toBe(false)
}

async function choose(select: string, option: string) {
  await panel().getByRole('combobox', { name: select }).click()
  await page.getByRole('option', { name: option, exact: true }).click()
  // The closing list hands the focus back to its button a moment later; a key or fill before that goes astray.
  await page.waitForFunction(() => document.querySelector('[role=listbox]') === null && document.activeElement?.getAttribute('role') === 'combobox')
}

const toast = () => page.locator('.toast')
const storedText = () => page.evaluate(() => localStorage.getItem('vestrand-workspace'))
/** The stored workspace once every save queued so far has landed: an earlier case's last undo may still be on its way. */
async function storedWhenSaved(): Promise<string | null> {
  await expect.poll(() => page.evaluate(() => window.appHarness.store.getState().saveStatus)).toBe('saved')
  return storedText()
}

describe('task panel', { timeout: 120_000 }, () => {
  test('its side-panel look in both themes; outside clicks leave it open, Escape and the close button close it', async () => {
    await openByCard('t3', 'Skitser idéen')
    // Focus starts on the heading checkbox.
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Afslut opgave')
    const look = () =>
      panel().evaluate((element) => {
        const style = getComputedStyle(element)
        const body = getComputedStyle(element.querySelector('.task-sheet-scroll')!)
        return {
          width: style.width,
          padding: body.padding,
          // The rounded frame clips nothing: its body scrolls as a plain rectangle (a rounded scroller is slow to composite).
          scrolls: `${style.overflow} ${body.overflowY} ${body.borderRadius}`,
          gap: style.rowGap,
          background: style.backgroundColor,
          corners: style.borderRadius,
          left: style.borderLeftColor,
          shadow: style.boxShadow,
        }
      })
    expect(await look()).toEqual({
      width: '412px',
      padding: '25px',
      scrolls: 'visible auto 0px',
      gap: '0px',
      background: 'rgb(254, 254, 254)',
      corners: '16px 0px 0px 16px',
      left: 'rgb(228, 228, 235)',
      shadow: 'rgba(22, 22, 34, 0.05) -10px 0px 40px 0px',
    })
    await page.evaluate(() => window.appHarness.store.getState().change((workspace) => void (workspace.settings.theme = 'dark'), false))
    await page.waitForFunction(() => document.documentElement.classList.contains('dark'))
    expect(await look()).toMatchObject({
      width: '412px',
      padding: '25px',
      scrolls: 'visible auto 0px',
      background: 'rgb(20, 20, 20)',
      corners: '16px 0px 0px 16px',
      left: 'rgba(255, 255, 255, 0.11)',
      shadow: 'rgba(0, 0, 0, 0.333) -10px 0px 40px 0px',
    })
    await page.screenshot({ path: 'shots/task-panel-dark.png' })
    await page.evaluate(() => window.appHarness.store.getState().change((workspace) => void (workspace.settings.theme = 'light'), false))
    await page.waitForFunction(() => !document.documentElement.classList.contains('dark'))
    await page.screenshot({ path: 'shots/task-panel-light.png' })

    // The board behind stays usable: a zoom button works and the panel stays; another card switches it.
    await openByCard('t1', 'Afklar rammer')
    expect(await panel().count()).toBe(1)
    const zoom = () => page.locator('.react-flow__viewport').evaluate((element) => new DOMMatrix(getComputedStyle(element).transform).a)
    const before = await zoom()
    await page.getByRole('button', { name: 'Zoom ud' }).click()
    await expect.poll(zoom).toBeLessThan(before)
    expect(await titleField().inputValue()).toBe('Afklar rammer')

    await page.keyboard.press('Escape')
    await closed()
    expect(await taskId()).toBeNull()

    await open('t3', 'Skitser idéen')
    await panel().getByRole('button', { name: 'Luk opgave' }).click()
    await closed()
    expect(await taskId()).toBeNull()
  })

  test('closing by Escape or switching to another task keeps what the fields hold; Escape in an open calendar closes only the calendar', async () => {
    await open('t5', 'Forbered præsentation')
    await titleField().fill('Forbered oplæg')
    await page.keyboard.press('Escape')
    await closed()
    expect((await task('t5')).title).toBe('Forbered oplæg')

    // A new checklist entry stays in the panel; an item's title typed and left by switching tasks is stored on its own task.
    await open('t5', 'Forbered oplæg')
    const entry = panel().getByRole('textbox', { name: 'Ny delopgave' })
    await entry.fill('Slides')
    await entry.press('Enter')
    await panel().getByRole('textbox', { name: 'Delopgave', exact: true }).fill('Slides og noter')
    await entry.fill('Øv')
    await page.keyboard.press('Escape')
    await closed()
    expect((await task('t5')).checklist.map((item) => item.title)).toEqual(['Slides og noter'])
    await open('t5', 'Forbered oplæg')
    expect(await entry.inputValue()).toBe('Øv')
    await titleField().fill('Forbered præsentation')
    await open('t2', 'Saml referencer')
    expect((await task('t5')).title).toBe('Forbered præsentation')
    expect((await task('t2')).title).toBe('Saml referencer')
    await entry.fill('')

    const calendar = page.locator('[data-slot=popover-content]')
    await panel().getByRole('button', { name: 'Opgavens deadline' }).click()
    await calendar.waitFor()
    await page.keyboard.press('Escape')
    await calendar.waitFor({ state: 'detached' })
    await settle(page)
    expect(await taskId()).toBe('t2')
    expect(await panel().isVisible()).toBe(true)
    await page.keyboard.press('Escape')
    await closed()
  })

  test('Escape stores what the title and a checklist title hold when it is pressed, so an undo straight after takes it back', async () => {
    const first = (await task('t5')).title
    const items = (await task('t5')).checklist.map((item) => item.title)
    await open('t5', first)
    // Escape and an undo in one go, before the panel's closing could store anything late.
    const escapeThenUndo = () =>
      page.evaluate(() => {
        document.activeElement!.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true, cancelable: true }))
        const store = window.appHarness.store
        const read = () => store.getState().currentProject()!.tasks.find((candidate) => candidate.id === 't5')!
        const atEscape = read()
        store.getState().undo()
        return { open: store.getState().taskId, atEscape: [atEscape.title, atEscape.checklist.map((item) => item.title)], undone: [read().title, read().checklist.map((item) => item.title)] }
      })

    await titleField().fill('Forbered oplæg')
    expect(await escapeThenUndo()).toEqual({ open: null, atEscape: ['Forbered oplæg', items], undone: [first, items] })
    await closed()
    expect((await task('t5')).title).toBe(first)

    await open('t5', first)
    const entry = panel().getByRole('textbox', { name: 'Ny delopgave' })
    await entry.fill('Slides')
    await entry.press('Enter')
    await panel().getByRole('textbox', { name: 'Delopgave', exact: true }).last().fill('Slides og noter')
    expect(await escapeThenUndo()).toEqual({ open: null, atEscape: [first, [...items, 'Slides og noter']], undone: [first, [...items, 'Slides']] })
    await closed()
    expect((await task('t5')).checklist.map((item) => item.title)).toEqual([...items, 'Slides'])
    await page.evaluate(() => window.appHarness.store.getState().undo())
    expect((await task('t5')).checklist.map((item) => item.title)).toEqual(items)
  })

  test('a new task opens with its title selected, and keys inside the panel never reach the board', async () => {
    const before = (await project()).tasks.length
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur())
    await page.keyboard.press('n')
    await expect.poll(() => titleField().inputValue()).toBe('Ny opgave')
    await expect
      .poll(() => titleField().evaluate((field: HTMLInputElement) => [document.activeElement === field, field.selectionStart, field.selectionEnd]))
      .toEqual([true, 0, 'Ny opgave'.length])
    await page.keyboard.type('Interview brugere')
    await page.keyboard.press('Enter')
    const created = (await taskId())!
    await expect.poll(async () => (await task(created)).title).toBe('Interview brugere')

    // The new task is selected: N and F on a control of the panel would otherwise add and fit.
    const zoom = () => page.locator('.react-flow__viewport').evaluate((element) => getComputedStyle(element).transform)
    const view = await zoom()
    await panel().getByRole('checkbox', { name: 'Afslut opgave' }).focus()
    for (const key of ['n', 'f']) await page.keyboard.press(key)
    await settle(page)
    expect((await project()).tasks.length).toBe(before + 1)
    expect(await zoom()).toBe(view)
    expect(await taskId()).toBe(created)

    // The panel's lists and calendar open outside it: their type-ahead, Delete and Backspace stay theirs.
    const options = page.getByRole('listbox')
    await panel().getByRole('combobox', { name: 'Status' }).click()
    await options.waitFor()
    for (const key of ['n', 'f', 'Delete']) await page.keyboard.press(key)
    await page.keyboard.press('Escape')
    await options.waitFor({ state: 'detached' })
    const calendar = page.locator('[data-slot=popover-content]')
    await panel().getByRole('button', { name: 'Opgavens startdato' }).click()
    await calendar.waitFor()
    for (const key of ['Backspace', 'n']) await page.keyboard.press(key)
    await page.keyboard.press('Escape')
    await calendar.waitFor({ state: 'detached' })
    await settle(page)
    expect((await project()).tasks.length).toBe(before + 1)
    expect(await zoom()).toBe(view)
    expect(await taskId()).toBe(created)

    await page.evaluate(() => window.appHarness.store.getState().deleteTasks())
    await closed()
  })

  test('Ctrl+C, Ctrl+V, Ctrl+D and Ctrl+Z act from the panel; while it is open a typed key reaches no shortcut, wherever the focus is', async () => {
    const before = (await project()).tasks.length
    const steps = await historyLength()
    await openByCard('t4', (await task('t4')).title)
    await expect.poll(focusedName).toBe('Afslut opgave')
    await page.keyboard.press('Control+c')
    await toast().filter({ hasText: '1 opgaver kopieret' }).waitFor()
    await page.keyboard.press('Control+v')
    await expect.poll(async () => (await project()).tasks.length).toBe(before + 1)
    await page.keyboard.press('Control+d')
    await expect.poll(async () => (await project()).tasks.length).toBe(before + 2)
    expect((await project()).tasks.at(-1)!.title).toBe(`${(await task('t4')).title} — kopi`)
    await page.keyboard.press('Control+z')
    await page.keyboard.press('Control+z')
    await expect.poll(async () => (await project()).tasks.length).toBe(before)
    expect(await historyLength()).toBe(steps)
    expect(await taskId()).toBe('t4')

    // The focus outside the panel (as in the moment before a new panel's title takes it): N and F add and fit nothing.
    const zoom = () => page.locator('.react-flow__viewport').evaluate((element) => getComputedStyle(element).transform)
    const view = await zoom()
    await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur())
    for (const key of ['n', 'f', 'N']) await page.keyboard.press(key)
    await settle(page)
    expect((await project()).tasks.length).toBe(before)
    expect(await zoom()).toBe(view)
    await page.keyboard.press('Escape')
    await closed()
  })

  test('opened by Enter on a card, the panel’s task is the selection: Ctrl+C, Ctrl+D, the arrows and Delete act on it from its button, also after an undone paste', async () => {
    const before = (await project()).tasks.length
    const { title, y } = await task('t2')
    await page.evaluate(() => window.appHarness.store.getState().select([]))
    await page.locator('.react-flow__node[data-id=t2] .post-it').focus()
    await page.keyboard.press('Enter')
    await expect.poll(() => titleField().inputValue()).toBe(title)
    await expect.poll(focusedName).toBe('Afslut opgave')
    await page.keyboard.press('Control+c')
    await toast().filter({ hasText: '1 opgaver kopieret' }).waitFor()
    await page.keyboard.press('Control+v')
    await expect.poll(async () => (await project()).tasks.length).toBe(before + 1)
    await page.keyboard.press('Control+z')
    await expect.poll(async () => (await project()).tasks.length).toBe(before)
    await page.keyboard.press('Control+d')
    await expect.poll(async () => (await project()).tasks.length).toBe(before + 1)
    expect((await project()).tasks.at(-1)!.title).toBe(`${title} — kopi`)
    await page.keyboard.press('Control+z')
    await expect.poll(async () => (await project()).tasks.length).toBe(before)

    expect(await focusedName()).toBe('Afslut opgave')
    await page.keyboard.press('ArrowDown')
    await expect.poll(async () => (await task('t2')).y).toBe(y + 16)
    await page.keyboard.press('Delete')
    await closed()
    expect((await project()).tasks.some((candidate) => candidate.id === 't2')).toBe(false)
    await page.keyboard.press('Control+z')
    await page.keyboard.press('Control+z')
    await expect.poll(async () => (await task('t2'))?.y).toBe(y)
    await page.evaluate(() => window.appHarness.store.getState().openTask(null))
  })

  test('Space selects a card reached by Tab and Shift+Space adds one, so Ctrl+C, the arrows, Ctrl+D and Delete act on them; Tab alone changes nothing', async () => {
    const card = (id: string) => page.locator(`.react-flow__node[data-id=${id}] .post-it`)
    const selected = () => page.evaluate(() => window.appHarness.store.getState().selected)
    const focusedCard = () => page.evaluate(() => (document.activeElement?.classList.contains('post-it') ? document.activeElement.closest('.react-flow__node')?.getAttribute('data-id') : null))
    async function tabTo(id: string, key: 'Tab' | 'Shift+Tab') {
      for (let presses = 0; presses < 12 && (await focusedCard()) !== id; presses++) await page.keyboard.press(key)
      expect(await focusedCard()).toBe(id)
    }
    await page.evaluate(() => window.appHarness.store.getState().select([]))
    const stored = await storedWhenSaved()
    const before = (await project()).tasks.length
    await card('t1').focus()
    await tabTo('t2', 'Tab')
    expect(await selected()).toEqual([])
    await page.keyboard.press('Space')
    expect(await selected()).toEqual(['t2'])
    expect(await taskId()).toBeNull()
    await tabTo('t1', 'Shift+Tab')
    await page.keyboard.press('Shift+Space')
    expect(await selected()).toEqual(['t2', 't1'])
    await expect.poll(() => page.locator('.post-it.is-selected').count()).toBe(2)
    expect(await storedText()).toBe(stored)

    await page.keyboard.press('Control+c')
    await toast().filter({ hasText: '2 opgaver kopieret' }).waitFor()
    const heights = async () => [(await task('t1')).y, (await task('t2')).y]
    const [y1, y2] = await heights()
    await page.keyboard.press('ArrowDown')
    await expect.poll(heights).toEqual([y1 + 16, y2 + 16])
    await page.keyboard.press('Control+d')
    await expect.poll(async () => (await project()).tasks.length).toBe(before + 2)
    await page.keyboard.press('Control+z')
    await page.keyboard.press('Control+z')
    await expect.poll(heights).toEqual([y1, y2])
    expect((await project()).tasks.length).toBe(before)

    await card('t2').focus()
    await page.keyboard.press('Space')
    expect(await selected()).toEqual(['t2'])
    await page.keyboard.press('Delete')
    await expect.poll(async () => (await project()).tasks.map((candidate) => candidate.id)).not.toContain('t2')
    expect((await project()).tasks.length).toBe(before - 1)
    await page.keyboard.press('Control+z')
    await expect.poll(async () => (await project()).tasks.length).toBe(before)
  })

  test('Enter on a focused board card opens its panel and leaves the stored workspace byte for byte as it was', async () => {
    // One card of each completion state: the key must flip none of them.
    for (const [id, title] of [
      ['t1', 'Afklar rammer'],
      ['t2', 'Saml referencer'],
      ['t3', 'Skitser idéen'],
    ]) {
      const before = await storedWhenSaved()
      const steps = await historyLength()
      await page.locator(`.react-flow__node[data-id=${id}] .post-it`).focus()
      await page.keyboard.press('Enter')
      await expect.poll(() => titleField().inputValue()).toBe(title)
      await settle(page)
      expect(await storedText()).toBe(before)
      expect(await historyLength()).toBe(steps)
      await page.evaluate(() => window.appHarness.store.getState().openTask(null))
      await closed()
    }
  })

  test('colour: the inherit button and the swatches round trip, and the caption picks nothing', async () => {
    await open('t3', 'Skitser idéen')
    const inherit = panel().locator('.inherit-color')
    const blue = panel().getByRole('radio', { name: 'Farve Blå' })
    expect(await inherit.getAttribute('aria-pressed')).toBe('true')
    expect(await inherit.textContent()).toBe('Arver fasens farve · Udvikling')
    expect(await panel().getByRole('radio', { checked: true }).count()).toBe(0)

    const steps = await historyLength()
    await blue.click({ force: true })
    await expect.poll(async () => (await task('t3')).colorMode).toBe('custom')
    expect((await task('t3')).color).toBe('blue')
    expect(await historyLength()).toBe(steps + 1)
    expect(await inherit.getAttribute('aria-pressed')).toBe('false')
    expect(await inherit.textContent()).toBe('Arv fasens farve · Udvikling')
    expect(await blue.isChecked()).toBe(true)

    // The caption and the gap between the swatches are no labels of any control.
    const group = panel().getByRole('group', { name: 'Farve', exact: true })
    await group.locator('> span').first().click()
    const swatches = (await panel().locator('fieldset.project-swatches').boundingBox())!
    await page.mouse.click(swatches.x + 2, swatches.y + 2)
    await settle(page)
    expect(await task('t3')).toMatchObject({ colorMode: 'custom', color: 'blue' })
    expect(await historyLength()).toBe(steps + 1)

    await inherit.click()
    await expect.poll(async () => (await task('t3')).colorMode).toBe('phase')
    expect((await task('t3')).color).toBe('blue')
    expect(await blue.isChecked()).toBe(false)
  })

  test('opened from a card\'s context menu by keyboard, Escape gives the focus back to the card that opened it last', async () => {
    if ((await panel().count()) > 0) {
      await page.keyboard.press('Escape')
      await closed()
    }
    const editFrom = async (id: string, title: string) => {
      await page.locator(`.react-flow__node[data-id=${id}] .post-it`).focus()
      await page.keyboard.press('Shift+F10')
      const edit = page.locator('[data-context-menu-portal]:not([inert]) [role=menuitem]', { hasText: 'Redigér' })
      await edit.focus()
      await page.keyboard.press('Enter')
      await expect.poll(() => titleField().inputValue()).toBe(title)
    }
    await editFrom('t4', 'Vælg materialer')
    await page.keyboard.press('Escape')
    await closed()
    await expect.poll(focusedName).toBe('Vælg materialer, opgave')

    // A second card's menu while the panel is open: closing goes back to that card.
    await editFrom('t4', 'Vælg materialer')
    await editFrom('t3', 'Skitser idéen')
    await titleField().focus()
    await page.keyboard.press('Escape')
    await closed()
    await expect.poll(focusedName).toBe('Skitser idéen, opgave')
  })

  test('a phase name of one long word stays inside the panel: both field columns keep their half', async () => {
    const long = 'Projekteringsforudsætningsgennemgangen'
    await page.evaluate((name) => {
      const state = window.appHarness.store.getState()
      const phase = state.currentProject()!.phases.find((candidate) => candidate.id === 'ph-b')!
      state.savePhase({ ...phase, name }, false)
    }, long)
    await open('t3', 'Skitser idéen')
    await expect.poll(() => panel().locator('.inherit-color').textContent()).toContain(long)
    const sheet = (await panel().boundingBox())!
    for (const name of ['Fase', 'Prioritet']) {
      const box = (await panel().getByRole('combobox', { name }).boundingBox())!
      expect(box.x + box.width).toBeLessThanOrEqual(sheet.x + sheet.width)
    }
    const inherit = (await panel().locator('.inherit-color').boundingBox())!
    expect(inherit.x + inherit.width).toBeLessThanOrEqual(sheet.x + sheet.width)
    expect(await panel().locator('.inherit-color').evaluate((button) => button.scrollWidth <= button.clientWidth)).toBe(true)
    await page.evaluate(() => window.appHarness.store.getState().undo())
  })

  test('dependencies: wording by direction, the cycle toast, and a repeated prerequisite adding nothing', async () => {
    await open('t3', 'Skitser idéen')
    // A toast of an earlier step may still be showing on a slow machine; this test counts its own.
    await expect.poll(() => toast().count(), { timeout: 10_000 }).toBe(0)
    const rows = () => panel().locator('.dependency-row > button:first-child').allTextContents()
    expect(await rows()).toEqual(['Afventer Afklar rammer', 'Forbundet til Forbered præsentation'])

    const count = (await project()).dependencies.length
    const add = panel().locator('.panel-section div.quick-row > [data-slot=button]')
    expect(await add.isDisabled()).toBe(true)
    await choose('Afhænger af', 'Afklar rammer')
    await add.click()
    await expect.poll(() => panel().getByRole('combobox', { name: 'Afhænger af' }).textContent()).toBe('Vælg forudsætning')
    expect((await project()).dependencies.length).toBe(count)
    expect(await toast().count()).toBe(0)

    // Pressing a row's title switches the panel to that task.
    await panel().getByRole('button', { name: 'Afventer Afklar rammer' }).click()
    await expect.poll(() => titleField().inputValue()).toBe('Afklar rammer')
    expect(await rows()).toEqual(['Forbundet til Skitser idéen'])
    await choose('Afhænger af', 'Skitser idéen')
    await add.click()
    await expect.poll(() => toast().textContent()).toBe('Forbindelsen ville skabe en cirkulær afhængighed')
    expect((await project()).dependencies.length).toBe(count)

    // From the keyboard: the plus disables itself and a removed row goes, and each time the focus moves to the choice.
    await choose('Afhænger af', 'Vælg materialer')
    await add.press('Enter')
    await expect.poll(rows).toEqual(['Forbundet til Skitser idéen', 'Afventer Vælg materialer'])
    await expect.poll(focusedName).toBe('Afhænger af')
    const steps = await historyLength()
    await panel().getByRole('button', { name: 'Slet forbindelse' }).last().press('Enter')
    await expect.poll(rows).toEqual(['Forbundet til Skitser idéen'])
    await expect.poll(focusedName).toBe('Afhænger af')
    expect(await historyLength()).toBe(steps + 1)
  })

  test('the heading checkbox completes a task and unticking makes it "Ikke startet"', async () => {
    await open('t2', 'Saml referencer')
    const status = panel().getByRole('combobox', { name: 'Status' })
    const stamps = panel().locator('.task-timestamps')
    expect(await status.textContent()).toBe('I gang')
    await panel().getByRole('checkbox', { name: 'Afslut opgave' }).click()
    await expect.poll(() => status.textContent()).toBe('Afsluttet')
    expect((await task('t2')).completedAt).not.toBeNull()
    expect(await stamps.textContent()).toMatch(/^Oprettet .+Afsluttet .+$/)
    await panel().getByRole('checkbox', { name: 'Afslut opgave' }).click()
    await expect.poll(() => status.textContent()).toBe('Ikke startet')
    expect((await task('t2')).completedAt).toBeNull()
    expect(await stamps.textContent()).not.toContain('Afsluttet')
  })

  test('tags typed key by key and pasted; a refused tag shows the stored list at once', async () => {
    await open('t2', 'Saml referencer')
    const tags = panel().getByRole('textbox', { name: 'Tags' })
    await tags.click()
    await page.keyboard.type('a, b')
    expect((await task('t2')).tags).toEqual(['a', 'b'])
    expect(await tags.inputValue()).toBe('a, b')

    // A paste is one change: stored at once, shown normalised once the field is left.
    await tags.fill('design,  bygning')
    expect((await task('t2')).tags).toEqual(['design', 'bygning'])
    expect(await tags.inputValue()).toBe('design,  bygning')
    await tags.blur()
    expect(await tags.inputValue()).toBe('design, bygning')

    await tags.click()
    await page.keyboard.press('End')
    await page.keyboard.type(', ')
    expect(await tags.inputValue()).toBe('design, bygning, ')
    await tags.fill(`design, ${'x'.repeat(101)}`)
    await expect.poll(() => toast().textContent()).toMatch(/^Ændring afvist: /)
    expect((await task('t2')).tags).toEqual(['design', 'bygning'])
    expect(await tags.inputValue()).toBe('design, bygning')
  })

  test('a title pasted with half a character is refused with the toast, and nothing is stored', async () => {
    await open('t2', 'Saml referencer')
    const [before, history] = [await storedWhenSaved(), await historyLength()]
    await titleField().click()
    await page.keyboard.press('ControlOrMeta+A')
    await page.evaluate(() => document.execCommand('insertText', false, 'Saml \ud800'))
    expect(await titleField().evaluate((field: HTMLInputElement) => field.value.isWellFormed())).toBe(false)
    await page.keyboard.press('Enter')
    await expect.poll(() => toast().textContent()).toMatch(/^Ændring afvist: .*Teksten indeholder et halvt tegn/s)
    expect((await task('t2')).title).toBe('Saml referencer')
    expect(await historyLength()).toBe(history)
    expect(await storedText()).toBe(before)
  })

  test('links: refused without a scheme, anchors only for web links', async () => {
    await open('t4', 'Vælg materialer')
    const entry = panel().getByRole('textbox', { name: 'Nyt link' })
    await entry.fill('example.org')
    await entry.press('Enter')
    await expect.poll(() => toast().textContent()).toBe('Brug en URL med https:// eller http://')
    expect(await entry.inputValue()).toBe('example.org')
    expect((await task('t4')).links).toEqual([])

    await entry.fill('HTTPS://example.org/plan')
    await entry.press('Enter')
    await expect.poll(async () => (await task('t4')).links).toEqual(['HTTPS://example.org/plan'])
    expect(await entry.inputValue()).toBe('')
    const anchor = panel().locator('.link-row a')
    expect(await anchor.evaluate((a) => [a.getAttribute('href'), a.getAttribute('target'), a.getAttribute('rel'), a.textContent])).toEqual([
      'HTTPS://example.org/plan',
      '_blank',
      'noreferrer',
      'HTTPS://example.org/plan',
    ])

    // Stored texts that are no web links stay plain text.
    await page.evaluate(() =>
      window.appHarness.store.getState().editTask('t4', { links: ['javascript:alert(1)', 'file:///etc/passwd', 'example.org', ' https://x.dk'] }),
    )
    await expect.poll(() => panel().locator('.link-row').count()).toBe(4)
    expect(await panel().locator('.link-row a').count()).toBe(0)
    // Removed from the keyboard, the row goes and the focus stays in the section, on the entry.
    await panel().getByRole('button', { name: 'Fjern link' }).first().press('Enter')
    await expect.poll(async () => (await task('t4')).links).toEqual(['file:///etc/passwd', 'example.org', ' https://x.dk'])
    await expect.poll(focusedName).toBe('Nyt link')

    // The entry belongs to the panel, not to the task.
    await entry.fill('https://half')
    await open('t5', 'Forbered præsentation')
    expect(await entry.inputValue()).toBe('https://half')
    await entry.fill('')
  })

  test('checklist entries are trimmed and counted; blank ones add nothing', async () => {
    await open('t4', 'Vælg materialer')
    const entry = panel().getByRole('textbox', { name: 'Ny delopgave' })
    const heading = panel().locator('.panel-section h3', { hasText: 'Checkliste' })
    expect(await heading.textContent()).toBe('Checkliste 0/0')
    await entry.fill('  Skitse  ')
    await entry.press('Enter')
    await expect.poll(() => heading.textContent()).toBe('Checkliste 0/1')
    const [item] = (await task('t4')).checklist
    expect(item).toMatchObject({ title: 'Skitse', done: false })
    expect(item.id).toMatch(/^[0-9a-f-]{36}$/)
    expect(await entry.inputValue()).toBe('')

    await entry.fill('   ')
    await entry.press('Enter')
    expect(await entry.inputValue()).toBe('   ')
    expect((await task('t4')).checklist).toHaveLength(1)

    await panel().getByRole('checkbox', { name: 'Skitse' }).click()
    await expect.poll(() => heading.textContent()).toBe('Checkliste 1/1')
    await panel().getByRole('button', { name: 'Slet delopgave' }).press('Enter')
    await expect.poll(() => heading.textContent()).toBe('Checkliste 0/0')
    await expect.poll(focusedName).toBe('Ny delopgave')
    await entry.fill('')
  })

  test('hours: the estimate placeholder, actual 0 shown, negatives and empties stored as 0', async () => {
    await open('t4', 'Vælg materialer')
    const estimate = panel().getByRole('spinbutton', { name: 'Planlagte timer' })
    const actual = panel().getByRole('spinbutton', { name: 'Brugt · timer' })
    expect(await estimate.inputValue()).toBe('')
    expect(await estimate.getAttribute('placeholder')).toBe('Ingen timer')
    expect(await actual.inputValue()).toBe('0')

    await estimate.fill('1.5')
    await expect.poll(async () => (await task('t4')).estimate).toBe(1.5)
    await estimate.fill('-3')
    await expect.poll(async () => (await task('t4')).estimate).toBe(0)
    await actual.fill('4')
    await expect.poll(async () => (await task('t4')).actual).toBe(4)
    await actual.fill('')
    await expect.poll(async () => (await task('t4')).actual).toBe(0)

    // Typed key by key: a Danish decimal comma is the decimal point, and a lone minus sign stores nothing on its way to 0.
    for (const [field, key] of [[estimate, 'estimate'], [actual, 'actual']] as const) {
      await field.fill('')
      await field.pressSequentially('2,5')
      expect(await field.inputValue()).toBe('2.5')
      await expect.poll(async () => (await task('t4'))[key]).toBe(2.5)
      await field.fill('')
      await field.pressSequentially('-3')
      await expect.poll(async () => (await task('t4'))[key]).toBe(0)
    }
  })

  test('every keystroke of the description is one undo step', async () => {
    await open('t4', 'Vælg materialer')
    const description = panel().getByRole('textbox', { name: 'Beskrivelse' })
    const steps = await historyLength()
    await description.click()
    await page.keyboard.type('abc')
    await expect.poll(historyLength).toBe(steps + 3)
    await appMenu('Fortryd')
    await expect.poll(() => description.inputValue()).toBe('ab')
    expect((await task('t4')).description).toBe('ab')
  })

  test('"Slet opgave" pressed by keyboard, or Delete on a focused card, hands the focus to the card nearest to the deleted one', async () => {
    if ((await panel().count()) > 0) {
      await page.keyboard.press('Escape')
      await closed()
    }
    await page.locator('.react-flow__node[data-id=t5] .post-it').focus()
    await page.keyboard.press('Enter')
    await expect.poll(taskId).toBe('t5')
    await panel().getByRole('button', { name: 'Slet opgave' }).focus()
    await page.keyboard.press('Enter')
    await closed()
    const focusedCard = () => page.evaluate(() => document.activeElement?.closest<HTMLElement>('.react-flow__node-task')?.dataset.id ?? document.activeElement?.tagName)
    await expect.poll(focusedCard).not.toBe('BODY')
    expect((await project()).tasks.map((candidate) => candidate.id)).toContain(await focusedCard())
    await page.evaluate(() => window.appHarness.store.getState().undo())

    await page.locator('.react-flow__node[data-id=t5] .post-it').focus()
    await page.evaluate(() => window.appHarness.store.getState().select(['t5']))
    await page.keyboard.press('Delete')
    await expect.poll(async () => (await project()).tasks.some((candidate) => candidate.id === 't5')).toBe(false)
    await expect.poll(focusedCard).not.toBe('BODY')
    expect((await project()).tasks.map((candidate) => candidate.id)).toContain(await focusedCard())
    await page.evaluate(() => window.appHarness.store.getState().undo())
  })

  test('"Slet opgave" closes the panel and an undo keeps it closed; undoing a creation closes it, redo reopens it', async () => {
    await open('t6', 'Aflever projektet')
    await panel().getByRole('button', { name: 'Slet opgave' }).click()
    await closed()
    await expect.poll(() => toast().textContent()).toBe('Opgaver slettet · Ctrl+Z for at fortryde')
    expect((await project()).tasks.some((candidate) => candidate.id === 't6')).toBe(false)
    await appMenu('Fortryd')
    await expect.poll(async () => (await project()).tasks.some((candidate) => candidate.id === 't6')).toBe(true)
    await settle(page)
    expect(await panel().count()).toBe(0)

    await page.evaluate(() => window.appHarness.store.getState().addTask('ph-a'))
    await expect.poll(() => titleField().inputValue()).toBe('Ny opgave')
    // The top bar's save status is drawn exactly while the panel covers it, not while a task it no longer shows is named.
    const covered = () => page.locator('.topbar .save-status').evaluate((element) => getComputedStyle(element).contentVisibility)
    expect(await covered()).toBe('hidden')
    const created = await taskId()
    await appMenu('Fortryd')
    await closed()
    expect(await taskId()).toBe(created)
    expect(await covered()).toBe('visible')
    await appMenu('Gentag')
    await expect.poll(() => titleField().inputValue()).toBe('Ny opgave')
  })
})
