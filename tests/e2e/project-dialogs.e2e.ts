import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import type { Project } from '../../interface/model/schema'
import { openHarness, useBrowser } from './support/browser'
import { settle } from './support/board'
import { stopClock } from './support/clock'

const browser = useBrowser({ context: { viewport: { width: 1440, height: 1000 } } })

let page: Page

// Every case opens the shell afresh on the basic board fixture (project from 2025-03-03 to 2025-03-30): the shared page
// is reset after each case, passed or failed, so none starts from what another left.
async function openShell(on?: Page) {
  page = on ?? (await browser.sharedPage())
  await openHarness(page, 'app-shell', { motion: 'off', query: { zoom: '0.4' } })
}

const state = <T>(read: string) => page.evaluate((body) => new Function('s', `return ${body}`)(window.appHarness.store.getState()), read) as Promise<T>
const project = () => state<Project>('s.currentProject()')
const historyLength = () => state<number>('s.history.length')
const dialog = () => page.locator('[role=dialog]')
const formError = () => dialog().locator('.form-error[role=alert]')

async function openProject(name: string) {
  if ((await project())?.name === name) return
  await page.evaluate(() => window.appHarness.store.getState().closeProject())
  await page.locator('.project-card', { has: page.locator('.project-title', { hasText: name }) }).locator('.project-open').first().click()
  await page.locator('.react-flow__node-lane').first().waitFor()
  await settle(page)
}

async function closeDialog() {
  await page.keyboard.press('Escape')
  await page.waitForFunction(() => document.querySelector('[role=dialog]') === null)
}

async function choose(select: string, option: string) {
  await dialog().getByRole('combobox', { name: select }).click()
  await page.getByRole('option', { name: option, exact: true }).click()
  // The closing list hands the focus back to its button a moment later; a field filled before that loses its keys.
  await page.waitForFunction(() => document.querySelector('[role=listbox]') === null && document.activeElement?.getAttribute('role') === 'combobox')
}

// Picks a day of the month the picker opens on (or of the next one), then closes the picker.
async function pickDay(field: string, day: number, nextMonth = false) {
  await dialog().locator('.field', { hasText: field }).locator('.date-picker').click()
  if (nextMonth) await page.locator('[data-slot=calendar] .rdp-button_next').click()
  await page.locator('[data-slot=calendar] button[data-day]:not([data-outside])', { hasText: new RegExp(`^${day}$`) }).first().click()
  await page.keyboard.press('Escape')
  await page.waitForFunction(() => document.querySelector('[data-slot=calendar]') === null)
}

async function appMenuEntries() {
  await page.locator('.topbar').click({ button: 'right', position: { x: 400, y: 10 } })
  const menu = page.locator('[role=menu][aria-label=Appmenu]')
  await page.waitForFunction(() => {
    const element = document.querySelector('[role=menu][aria-label=Appmenu]')
    return !!element && !element.parentElement!.hasAttribute('inert')
  })
  const entries = await menu.locator('[role=menuitem]').evaluateAll((items) =>
    Object.fromEntries(items.map((item) => [item.textContent, item.hasAttribute('data-disabled')])),
  )
  await page.keyboard.press('Escape')
  await page.waitForFunction(() => {
    const element = document.querySelector('[role=menu][aria-label=Appmenu]')
    return !element || !!element.closest('[inert]')
  })
  return entries
}

async function screenshots(name: string) {
  await page.screenshot({ path: `shots/${name}-light.png` })
  await page.evaluate(() => window.appHarness.store.getState().change((workspace) => void (workspace.settings.theme = 'dark'), false))
  await page.waitForFunction(() => document.documentElement.classList.contains('dark'))
  await page.screenshot({ path: `shots/${name}-dark.png` })
  await page.evaluate(() => window.appHarness.store.getState().change((workspace) => void (workspace.settings.theme = 'light'), false))
  await page.waitForFunction(() => !document.documentElement.classList.contains('dark'))
}

describe('project dialog', { timeout: 120_000 }, () => {
  test('a new project from a template opens on its board with its phases and no undo step', async () => {
    await openShell()
    await page.getByRole('button', { name: 'Nyt projekt', exact: true }).click()
    expect(await dialog().getByRole('heading').textContent()).toBe('Et nyt projekt')
    expect(await dialog().locator('.period-summary').textContent()).toMatch(/^28 kalenderdage\d+ arbejdsdageDeadline \d{4}-\d\d-\d\d$/)
    await screenshots('project-dialog')

    await dialog().getByRole('textbox', { name: 'Projektnavn' }).fill('   ')
    await dialog().getByRole('button', { name: 'Opret projekt' }).click()
    await expect.poll(() => formError().textContent()).toBe('Angiv navn og en periode på højst 10 år')

    // A click on the colour field's caption picks no swatch.
    await dialog().getByRole('group', { name: 'Projektfarve · valgfri' }).locator('> span').click()
    expect(await dialog().getByRole('radio', { name: 'Ingen projektfarve' }).isChecked()).toBe(true)

    await choose('Skabelon', 'Byggeprojekt')
    await dialog().getByRole('textbox', { name: 'Projektnavn' }).fill('  Hus  ')
    await dialog().getByRole('button', { name: 'Opret projekt' }).click()
    await page.waitForFunction(() => document.querySelector('[role=dialog]') === null)
    await page.locator('.phase-name').first().waitFor()
    expect(await page.locator('.phase-name').allTextContents()).toEqual(['Grundlag', 'Konstruktioner', 'Beregninger', 'Dokumentation', 'Aflevering'])
    expect((await project()).name).toBe('Hus')
    expect(await historyLength()).toBe(0)
    expect((await appMenuEntries()).Fortryd).toBe(true)
  })

  test('the end-before-start and containment errors store nothing; an outside milestone does not block', async () => {
    await openShell()
    await openProject('Harness-projekt')
    // The milestone lies after the new end below.
    await page.evaluate(() => window.appHarness.store.getState().editProject((draft) => void (draft.milestones[0].date = '2025-03-29')))
    const before = await project()
    await page.getByRole('button', { name: 'Omdøb projekt' }).click()
    expect(await dialog().getByRole('heading').textContent()).toBe('Projektindstillinger')
    await pickDay('Slutdato', 1)
    expect(await dialog().locator('.period-summary').textContent()).toBe('-1 kalenderdage0 arbejdsdageDeadline 2025-03-01')
    await dialog().getByRole('button', { name: 'Gem ændringer' }).click()
    await expect.poll(() => formError().textContent()).toBe('Angiv navn og en periode på højst 10 år')

    // The last task ends on 2025-03-18.
    await pickDay('Slutdato', 17)
    await dialog().getByRole('button', { name: 'Gem ændringer' }).click()
    await expect.poll(() => formError().textContent()).toBe('Perioden skal rumme alle eksisterende opgaver')
    expect(await project()).toEqual(before)

    const steps = await historyLength()
    await pickDay('Slutdato', 18)
    await dialog().getByRole('textbox', { name: 'Projektnavn' }).fill('  Nyt navn ')
    await dialog().getByRole('button', { name: 'Gem ændringer' }).click()
    await page.waitForFunction(() => document.querySelector('[role=dialog]') === null)
    const after = await project()
    expect(after).toEqual({ ...before, name: 'Nyt navn', end: '2025-03-18' })
    expect(await historyLength()).toBe(steps + 1)
    await page.evaluate(() => window.appHarness.store.getState().undo())
    expect(await project()).toEqual(before)
  })

  test('the count field clamps at once; reopening after a cancel shows the stored values', async () => {
    await openShell()
    await openProject('Harness-projekt')
    await page.getByRole('button', { name: 'Omdøb projekt' }).click()
    await choose('Projektperiode', 'Antal dage')
    const count = dialog().getByRole('spinbutton', { name: 'Dage' })
    expect(await count.inputValue()).toBe('4')
    expect(await dialog().locator('.period-summary b').textContent()).toBe('Deadline 2025-03-06')
    await count.fill('')
    expect(await count.inputValue()).toBe('1')
    await count.fill('999')
    expect(await count.inputValue()).toBe('520')
    await dialog().getByRole('textbox', { name: 'Projektnavn' }).fill('Afbrudt')
    await closeDialog()
    await page.getByRole('button', { name: 'Omdøb projekt' }).click()
    expect(await dialog().getByRole('textbox', { name: 'Projektnavn' }).inputValue()).toBe('Harness-projekt')
    expect(await dialog().getByRole('combobox', { name: 'Projektperiode' }).textContent()).toBe('Slutdato')
    await closeDialog()
  })
})

describe('phase dialog', { timeout: 120_000 }, () => {
  // How long the opener holds Enter and Space after an overlay closed on it.
  const hurriedKeyMs = 500
  const phase = async (name: string) => (await project()).phases.find((candidate) => candidate.name === name)!
  const openPhase = async (name: string) => {
    await page.locator('.phase-name', { hasText: name }).click()
    await dialog().waitFor()
  }

  test('the height keeps ordinary typing, clamps on leaving and is raised to the lowest card', async () => {
    await openShell()
    await openProject('Harness-projekt')
    await openPhase('Udvikling')
    await screenshots('phase-dialog')
    const height = dialog().getByRole('spinbutton', { name: 'Højde på board · px' })
    await height.click()
    await page.keyboard.press('Control+A')
    await page.keyboard.type('300')
    expect(await height.inputValue()).toBe('300')
    await dialog().getByRole('button', { name: 'Gem fase' }).click()
    await expect.poll(async () => (await phase('Udvikling')).height).toBe(300)

    await openPhase('Udvikling')
    await height.fill('')
    expect(await height.inputValue()).toBe('')
    await height.blur()
    expect(await height.inputValue()).toBe('180')
    await height.fill('250000')
    expect(await height.inputValue()).toBe('100000')
    await height.fill('')
    await dialog().getByRole('button', { name: 'Gem fase' }).click()
    // The lowest card of the lane (y 60, 156 high) keeps 24 px below it.
    await expect.poll(async () => (await phase('Udvikling')).height).toBe(60 + 156 + 24)
  })

  test('Enter in the name field saves and closes; a second Enter on the phase name within the hold does not reopen it, one at its end does', async () => {
    // The hold runs on the page's clock, stopped from the closing Enter on: a starved machine that hands the page the
    // next Enter late cannot carry it past the hold, and only the test moves the page's time on.
    const timed = await browser.newPage()
    await timed.clock.install()
    await openShell(timed)
    await openProject('Harness-projekt')
    const focusedOnName = () => page.evaluate(() => document.activeElement?.classList.contains('phase-name') === true)
    await page.locator('.phase-name', { hasText: 'Udvikling' }).focus()
    await page.keyboard.press('Enter')
    await dialog().getByRole('textbox', { name: 'Navn' }).fill('Udvikling 2')
    await stopClock(page)
    await page.keyboard.press('Enter')
    await dialog().waitFor({ state: 'detached' })
    // The focus comes back on a timer and the hold begins with it: moved a millisecond at a time, the clock stands at
    // most one past the hold's start.
    for (let ran = 0; !(await focusedOnName()); ran++) {
      if (ran === 100) throw new Error('the focus did not come back to the phase name')
      await page.clock.runFor(1)
    }
    // Hurried, and just short of the hold's end: neither opens the dialog again.
    for (const after of [0, hurriedKeyMs - 2]) {
      if (after) await page.clock.runFor(after)
      await page.keyboard.press('Enter')
      expect(await dialog().count(), `Enter ${after} ms into the hold`).toBe(0)
    }
    expect(await focusedOnName()).toBe(true)
    expect(await phase('Udvikling 2')).toBeDefined()

    await page.clock.runFor(2)
    await page.keyboard.press('Enter')
    await dialog().waitFor()
    expect(await dialog().getByRole('textbox', { name: 'Navn' }).inputValue()).toBe('Udvikling 2')
  })

  test('duplicate names the copy from the form; delete takes tasks and dependencies, and one undo brings all back', async () => {
    await openShell()
    await openProject('Harness-projekt')
    const before = await project()
    await openPhase('Udvikling')
    await dialog().getByRole('textbox', { name: 'Navn' }).fill('Design')
    await dialog().getByRole('button', { name: 'Duplikér' }).click()
    await page.waitForFunction(() => document.querySelector('[role=dialog]') === null)
    const duplicated = await project()
    expect(duplicated.phases.map((candidate) => candidate.name)).toEqual(['Grundlag', 'Udvikling', 'Aflevering', 'Design — kopi'])
    const copyId = duplicated.phases[3].id
    expect(duplicated.tasks.filter((task) => task.phaseId === copyId).map((task) => task.title)).toEqual(['Skitser idéen', 'Vælg materialer'])
    expect(duplicated.dependencies).toEqual(before.dependencies)
    await page.evaluate(() => window.appHarness.store.getState().undo())

    await openPhase('Udvikling')
    await dialog().getByRole('button', { name: 'Slet', exact: true }).click()
    expect(await dialog().locator('.confirm-inline p').textContent()).toBe('Slet fasen og dens 2 opgaver?')
    // Pressed by keyboard, the focus goes on to the neighbouring phase, not the page.
    await dialog().getByRole('button', { name: 'Slet fase og opgaver' }).focus()
    await page.keyboard.press('Enter')
    await page.waitForFunction(() => document.querySelector('[role=dialog]') === null)
    await expect.poll(() => page.evaluate(() => document.activeElement?.className)).toBe('phase-name')
    expect(['Grundlag', 'Aflevering']).toContain(await page.evaluate(() => document.activeElement?.textContent))
    const deleted = await project()
    expect(deleted.phases.map((candidate) => candidate.name)).toEqual(['Grundlag', 'Aflevering'])
    expect(deleted.tasks.map((task) => task.id)).toEqual(['t1', 't2', 't5', 't6'])
    expect(deleted.dependencies.map((dependency) => dependency.id)).toEqual(['d4'])
    await page.evaluate(() => window.appHarness.store.getState().undo())
    expect(await project()).toEqual(before)
  })
})

describe('milestones dialog', { timeout: 120_000 }, () => {
  const names = async () => (await project()).milestones.map((milestone) => milestone.name)
  const handle = (name: string) => dialog().getByRole('button', { name: `Flyt ${name}` })

  test('adding an approval shows the star pin; a date after the end widens the period and one undo reverts both', async () => {
    await openShell()
    await openProject('Harness-projekt')
    await page.getByRole('button', { name: 'Vis milepæle' }).click()
    await dialog().waitFor()
    const before = await project()
    const form = dialog().locator('form')
    await form.getByRole('textbox', { name: 'Navn' }).fill('  Godkendt  ')
    await choose('Milepælstype', 'Godkendelse')
    await form.getByRole('textbox', { name: 'Beskrivelse' }).fill('Til sidst')
    await pickDay('Dato', 4, true)
    const steps = await historyLength()
    await form.getByRole('button', { name: 'Tilføj milepæl' }).click()
    await expect.poll(names).toEqual(['Gennemgang', 'Godkendt'])
    const added = (await project()).milestones[1]
    expect(added).toMatchObject({ icon: 'star', type: 'approval', date: '2025-04-04', color: '#8759d0', description: 'Til sidst', locked: false })
    expect((await project()).end).toBe('2025-04-04')
    expect(await historyLength()).toBe(steps + 1)
    expect(await form.getByRole('textbox', { name: 'Navn' }).inputValue()).toBe('')
    expect(await form.getByRole('textbox', { name: 'Beskrivelse' }).inputValue()).toBe('')
    expect(await form.getByRole('combobox', { name: 'Milepælstype' }).textContent()).toBe('Godkendelse')
    await screenshots('milestones-dialog')
    await closeDialog()
    await expect.poll(() => page.locator('.milestone-pin .lucide-star').count()).toBe(1)

    await page.evaluate(() => window.appHarness.store.getState().undo())
    expect(await project()).toEqual(before)
  })

  test('a row deleted by keys, in the middle, at the end or the last one, hands the focus to the new milestone\'s name; each undo brings one back in its place', async () => {
    await openShell()
    await openProject('Harness-projekt')
    await page.evaluate(() =>
      window.appHarness.store.getState().editProject((draft) => {
        const base = draft.milestones[0]
        draft.milestones = ['W', 'X', 'Y'].map((name, index) => ({ ...base, id: `m-${name}`, name, date: `2025-03-2${index}` }))
      }),
    )
    await page.getByRole('button', { name: 'Vis milepæle' }).click()
    await dialog().waitFor()
    const focused = () => page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.getAttribute('placeholder'))
    for (const row of ['X', 'Y', 'W']) {
      await dialog().getByRole('button', { name: `Slet ${row}` }).focus()
      await page.keyboard.press('Enter')
      await expect.poll(focused, { message: row }).toBe('Næste vigtige skridt')
    }
    expect(await names()).toEqual([])
    await closeDialog()
    // Each deletion is one undo step, the last undone first; the step before them is the seeding.
    const undo = page.getByRole('button', { name: 'Fortryd', exact: true })
    for (const left of [['W'], ['W', 'Y'], ['W', 'X', 'Y'], ['Gennemgang']]) {
      await undo.click()
      await expect.poll(names).toEqual(left)
    }
  })

  test('opened from the keyboard it shows no tooltip, and one Escape closes it', async () => {
    await openShell()
    await openProject('Harness-projekt')
    await page.getByRole('button', { name: 'Vis milepæle' }).focus()
    await page.keyboard.press('Enter')
    await dialog().waitFor()
    await settle(page)
    expect(await page.locator('[role=tooltip], [data-slot=tooltip-content]').count()).toBe(0)
    await page.keyboard.press('Escape')
    await page.waitForFunction(() => document.querySelector('[role=dialog]') === null)
  })

  test('keys and drags reorder, and every drop is handled; a locked row keeps its date and cannot be deleted', async () => {
    await openShell()
    await openProject('Harness-projekt')
    await page.evaluate(() =>
      window.appHarness.store.getState().editProject((draft) => {
        const base = draft.milestones[0]
        draft.milestones = ['W', 'X', 'Y', 'Z'].map((name, index) => ({ ...base, id: `m-${name}`, name, date: `2025-03-2${index}` }))
      }),
    )
    await page.getByRole('button', { name: 'Vis milepæle' }).click()
    await dialog().waitFor()

    const steps = await historyLength()
    await handle('W').focus()
    await page.keyboard.press('ArrowUp')
    await settle(page)
    expect(await historyLength()).toBe(steps)
    await page.keyboard.press('ArrowDown')
    await expect.poll(names).toEqual(['X', 'W', 'Y', 'Z'])
    await page.keyboard.press('ArrowDown')
    await expect.poll(names).toEqual(['X', 'Y', 'W', 'Z'])
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Flyt W')

    await handle('Z').dragTo(dialog().locator('[data-milestone-id=m-Y]'))
    await expect.poll(names).toEqual(['X', 'Z', 'Y', 'W'])

    // A file dropped on a row is handled there, so the page never opens it.
    const handled = await dialog()
      .locator('[data-milestone-id=m-X]')
      .evaluate((row) => {
        const data = new DataTransfer()
        data.items.add(new File(['x'], 'plan.txt', { type: 'text/plain' }))
        const over = new DragEvent('dragover', { dataTransfer: data, bubbles: true, cancelable: true })
        const drop = new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true })
        row.dispatchEvent(over)
        row.dispatchEvent(drop)
        return [over.defaultPrevented, drop.defaultPrevented]
      })
    expect(handled).toEqual([true, true])
    expect(await names()).toEqual(['X', 'Z', 'Y', 'W'])

    const lock = dialog().getByRole('button', { name: 'Lås Y' })
    expect(await lock.getAttribute('aria-pressed')).toBe('false')
    await lock.click()
    const unlock = dialog().getByRole('button', { name: 'Lås op Y' })
    await expect.poll(() => unlock.getAttribute('aria-pressed')).toBe('true')
    expect(await dialog().getByRole('button', { name: 'Dato for Y' }).isDisabled()).toBe(true)
    expect(await dialog().getByRole('button', { name: 'Slet Y' }).isDisabled()).toBe(true)
    await dialog().getByRole('button', { name: 'Slet W' }).click()
    await expect.poll(names).toEqual(['X', 'Z', 'Y'])
    await closeDialog()
  })
})
