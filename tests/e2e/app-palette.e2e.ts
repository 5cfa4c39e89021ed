import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { projectFileText } from '../../interface/exchange/data-export'
import { basicProject } from '../harness/pages/board-fixtures'
import { baseUrl, openHarness, settle, useBrowser } from './support/browser'
import { importDialog } from './support/import'

const browser = useBrowser()

/** The whole shell on the basic board fixture, store reachable as `window.appHarness.store`. */
async function openShell(page: Page): Promise<void> {
  await openHarness(page, 'app-shell', { motion: 'off' })
  await page.locator('.dashboard').waitFor()
}

const state = (page: Page) =>
  page.evaluate(() => {
    const { projectId, view, selected, taskId, filter, history } = window.appHarness.store.getState()
    return { projectId, view, selected, taskId, phase: filter.phase, history: history.length }
  })

const openProjectFromDashboard = async (page: Page) => {
  await page.getByRole('button', { name: 'Harness-projekt' }).click()
  await page.locator('.react-flow__node-task').first().waitFor()
}

async function openPalette(page: Page, search = ''): Promise<void> {
  await page.keyboard.press('Control+k')
  const input = page.locator('[cmdk-input]')
  await input.waitFor()
  if (search) await input.fill(search)
}

const items = (page: Page, group: string) =>
  page.locator('[cmdk-group]', { has: page.locator('[cmdk-group-heading]', { hasText: group }) }).locator('[cmdk-item]').allTextContents()

const values = (page: Page) => page.locator('[cmdk-item]').evaluateAll((nodes) => nodes.map((node) => node.getAttribute('data-value') ?? ''))

const closePalette = async (page: Page) => {
  await page.keyboard.press('Escape')
  await page.locator('[cmdk-input]').waitFor({ state: 'detached' })
}

describe('command palette', { timeout: 120_000 }, () => {
  test('actions by open project, search by tag and project name, nothing found; a task, a phase chosen', async () => {
    const page = await browser.sharedPage()
    await openShell(page)
    await openPalette(page)
    expect(await items(page, 'Handlinger')).toEqual(['Nyt projekt', 'Importér projekt', 'Opret backup', 'Skift lyst/mørkt tema', 'Indstillinger'])
    await closePalette(page)

    await openProjectFromDashboard(page)
    await page.evaluate(() =>
      window.appHarness.store.getState().editTask('t4', { tags: ['akustik'] }),
    )
    await openPalette(page)
    expect(await items(page, 'Handlinger')).toEqual([
      'Nyt projekt', 'Ny opgave N', 'Ny fase', 'Ny milepæl', 'Eksportér projekt', 'Tilpas board F',
      'Importér projekt', 'Opret backup', 'Skift lyst/mørkt tema', 'Indstillinger',
    ])

    // Groups by their best entry: a project outranks "Nyt projekt", a phase outranks "Ny fase".
    for (const [search, first] of [['projekt', 'projekt Harness-projekt'], ['fase', 'fase ']]) {
      await page.locator('[cmdk-input]').fill(search)
      await expect.poll(async () => (await page.locator('[cmdk-item][data-selected=true]').getAttribute('data-value')) ?? '').toMatch(new RegExp(`^${first}`))
    }
    await page.locator('[cmdk-input]').fill('akustik')
    expect((await values(page)).filter((value) => value.endsWith('t4 p-basic'))).toHaveLength(1)
    await page.locator('[cmdk-input]').fill('Harness-projekt')
    const byName = await values(page)
    expect(byName.filter((value) => / t\d p-basic$/.test(value))).toHaveLength(6)
    expect(byName.filter((value) => value.startsWith('fase ') || value.startsWith('milepæl '))).toEqual([])
    await page.locator('[cmdk-input]').fill('qxzqxzv')
    await page.getByText('Ingen resultater.').waitFor()
    expect(await page.locator('[cmdk-item]').count()).toBe(0)
    expect(await page.locator('[cmdk-separator]').count()).toBe(0)

    // A task of the open project: the histories go, the task is selected and opened, and the view moves about 300 ms later.
    expect((await state(page)).history).toBeGreaterThan(0)
    await page.locator('[cmdk-input]').fill('Skitser idéen')
    await page.evaluate(() => {
      const viewport = document.querySelector('.react-flow__viewport')!
      const before = viewport.getAttribute('style')
      const win = window as unknown as { moved: number | null; chosen: number }
      win.moved = null
      new MutationObserver(() => {
        if (win.moved === null && viewport.getAttribute('style') !== before) win.moved = performance.now() - win.chosen
      }).observe(viewport, { attributes: true, attributeFilter: ['style'] })
      window.addEventListener('keydown', () => (win.chosen = performance.now()), { capture: true, once: true })
    })
    await page.keyboard.press('Enter')
    await page.getByRole('dialog', { name: 'Skitser idéen' }).waitFor()
    expect(await state(page)).toMatchObject({ projectId: 'p-basic', view: 'board', selected: ['t3'], taskId: 't3', history: 0 })
    await page.waitForFunction(() => (window as unknown as { moved: number | null }).moved !== null)
    const moved = await page.evaluate(() => (window as unknown as { moved: number }).moved)
    // Not before the board has had its 300 ms; a busy machine may take longer.
    expect(moved).toBeGreaterThanOrEqual(280)

    await page.keyboard.press('Escape')
    await openPalette(page, 'fase Udvikling')
    await page.keyboard.press('Enter')
    await expect.poll(async () => (await state(page)).phase).toBe('ph-b')
    // Only that phase's cards are left on the board (the board draws the ones in view).
    await expect
      .poll(() => page.locator('.react-flow__node-task').evaluateAll((nodes) => nodes.every((node) => ['t3', 't4'].includes(node.getAttribute('data-id')!))))
      .toBe(true)
  })

  test('a task chosen from the dashboard on a slow machine: the zoom waits for the board and frames the card', async () => {
    const page = await browser.newPage()
    // A machine whose first layout of the board takes a second: size reports wait that long while `slowLayout` is set.
    await page.addInitScript(() => {
      const Observer = window.ResizeObserver
      window.ResizeObserver = class extends Observer {
        constructor(callback: ResizeObserverCallback) {
          super((entries, observer) => {
            if ((window as unknown as { slowLayout?: boolean }).slowLayout) setTimeout(() => callback(entries, observer), 1000)
            else callback(entries, observer)
          })
        }
      }
    })
    await openShell(page)
    // A board shown and left: its actions outlive it, but the jump must wait for the new one.
    await openProjectFromDashboard(page)
    await page.getByRole('button', { name: 'Projekter', exact: true }).click()
    await page.locator('.dashboard').waitFor()
    await openPalette(page, 'Skitser idéen')
    await page.evaluate(() => ((window as unknown as { slowLayout: boolean }).slowLayout = true))
    await page.keyboard.press('Enter')
    await page.locator('.react-flow__node-task[data-id=t3]').waitFor()
    // Fitted to the selected card: its centre is the pane's centre.
    const offCentre = () =>
      page.evaluate(() => {
        const pane = document.querySelector('.flow-canvas')!.getBoundingClientRect()
        const card = document.querySelector('.react-flow__node-task[data-id=t3]')!.getBoundingClientRect()
        return Math.round(Math.hypot(card.x + card.width / 2 - (pane.x + pane.width / 2), card.y + card.height / 2 - (pane.y + pane.height / 2)))
      })
    await expect.poll(offCentre).toBeLessThan(3)
  })

  test('two copies of one project: one highlight, ArrowDown reaches the copy, Enter opens it', async () => {
    const page = await browser.sharedPage()
    await openShell(page)
    await page.evaluate(() =>
      window.appHarness.store.getState().change((workspace) => {
        workspace.projects.push({ ...structuredClone(workspace.projects[0]), id: 'p-copy' })
      }),
    )
    await openPalette(page, 'Skitser idéen')
    const highlighted = () => page.locator('[cmdk-item][data-selected=true]').evaluateAll((nodes) => nodes.map((node) => node.getAttribute('data-value')))
    const first = await highlighted()
    expect(first).toHaveLength(1)
    await page.keyboard.press('ArrowDown')
    const second = await highlighted()
    expect(second).toHaveLength(1)
    expect(second[0]).not.toBe(first[0])
    expect([first[0]!.split(' ').at(-1), second[0]!.split(' ').at(-1)].sort()).toEqual(['p-basic', 'p-copy'])
    await page.keyboard.press('Enter')
    await expect.poll(async () => (await state(page)).projectId).toBe(second[0]!.split(' ').at(-1))
  })

  test('a dialog or panel opened from the palette gives the focus back to what had it before the palette, by Escape or its close button', async () => {
    const page = await browser.sharedPage()
    await openShell(page)
    await openProjectFromDashboard(page)
    const card = page.locator('.react-flow__node-task[data-id=t1] .post-it')
    const cases: [search: string, closeBy: 'Escape' | 'button'][] = [
      ['Indstillinger', 'Escape'],
      ['Ny fase', 'Escape'],
      ['Ny milepæl', 'button'],
      ['Eksportér projekt', 'Escape'],
      ['Importér projekt', 'button'],
      ['Ny opgave', 'Escape'],
      ['milepæl Gennemgang', 'Escape'],
    ]
    for (const [search, closeBy] of cases) {
      await card.focus()
      await openPalette(page, search)
      await page.keyboard.press('Enter')
      const opened = page.locator('[data-slot=dialog-content], [data-slot=sheet-content]')
      await page.waitForFunction(() => document.activeElement?.closest('[data-slot=dialog-content], [data-slot=sheet-content]') && !document.querySelector('[cmdk-input]'))
      if (closeBy === 'Escape') await page.keyboard.press('Escape')
      else await opened.locator('[data-slot=dialog-close], [data-slot=sheet-close]').click()
      await opened.waitFor({ state: 'detached' })
      await expect.poll(() => card.evaluate((element) => element === document.activeElement), { message: search }).toBe(true)
    }
  })
})

describe('where the focus goes when a project opens', { timeout: 120_000 }, () => {
  // Each way in starts on the dashboard; `kept` names the living control that keeps the focus, else the title heading takes it.
  const cases: { way: string; open: (page: Page) => Promise<void>; kept?: string }[] = [
    { way: 'Enter on a project card', open: (page) => page.locator('.project-open').first().press('Enter') },
    {
      way: 'the palette, opened from a project card',
      open: async (page) => {
        await page.locator('.project-open').first().focus()
        await openPalette(page, 'Harness-projekt')
        await page.keyboard.press('Enter')
      },
    },
    {
      way: 'the palette, opened while nothing had the focus',
      open: async (page) => {
        await page.evaluate(() => (document.activeElement as HTMLElement | null)?.blur())
        await openPalette(page, 'Harness-projekt')
        await page.keyboard.press('Enter')
      },
    },
    {
      way: 'an import from the dashboard',
      open: async (page) => {
        await page.locator('.dashboard').getByRole('button', { name: 'Importér projekt' }).press('Enter')
        await importDialog(page).getByLabel('Vælg projektfiler').setInputFiles({
          name: 'ny.vestrand-projekt',
          mimeType: 'application/json',
          buffer: Buffer.from(projectFileText({ ...basicProject(), name: 'Importeret' }), 'utf8'),
        })
        await importDialog(page).locator('button[data-slot=button]', { hasText: 'Importér projekt' }).click()
      },
    },
    {
      way: 'the palette, opened from the sidebar',
      open: async (page) => {
        await page.locator('.sidebar-search').press('Enter')
        await page.locator('[cmdk-input]').fill('Harness-projekt')
        await page.keyboard.press('Enter')
      },
      kept: '.sidebar-search',
    },
  ]

  test('the title heading takes a focus lost with the dashboard, and Tab goes on into the project; a living control keeps it', async () => {
    const page = await browser.sharedPage()
    await openShell(page)
    for (const { way, open, kept } of cases) {
      await page.evaluate(() => window.appHarness.store.getState().closeProject())
      await page.locator('.dashboard').waitFor()
      await open(page)
      await page.locator('.project-header').waitFor()
      await page.locator('[cmdk-input], .file-import-dialog').first().waitFor({ state: 'detached' })
      const focused = kept ?? '.project-header h1'
      await expect.poll(() => page.evaluate((selector) => document.activeElement?.matches(selector) ?? false, focused), { message: way }).toBe(true)
      if (kept) continue
      await page.keyboard.press('Tab')
      expect(await page.evaluate(() => document.activeElement?.className), way).toBe('project-rename-title')
    }
  })
})

describe('shortcuts dialog and app menu', { timeout: 120_000 }, () => {
  test('the fourteen cells in order, "?" over another dialog; the app menu where no element claims the right-click', async () => {
    const page = await browser.sharedPage()
    await openShell(page)
    await page.keyboard.press('?')
    const shortcuts = page.getByRole('dialog', { name: 'Find dit flow med tastaturet' })
    await shortcuts.waitFor()
    const cells = await shortcuts.locator('.shortcut-grid > div').evaluateAll((nodes) =>
      nodes.map((node) => `${node.querySelector('span')!.textContent} = ${node.querySelector('kbd')!.textContent}`),
    )
    expect(cells).toEqual([
      'Ny opgave = N', 'Søg og kommandoer = Ctrl + K', 'Fortryd = Ctrl + Z', 'Gentag = Ctrl + Shift + Z', 'Duplikér valgte = Ctrl + D',
      'Kopiér / indsæt = Ctrl + C / V', 'Vælg alle opgaver = Ctrl + A', 'Slet valgte = Delete', 'Tilpas board = F', 'Panorér = Space + træk',
      'Zoom = Ctrl + hjul', 'Markér flere = Shift + træk', 'Flyt valgte = Piletaster', 'Luk / fravælg = Esc',
    ])
    // Two columns, filled row by row.
    const tops = await shortcuts.locator('.shortcut-grid > div').evaluateAll((nodes) => nodes.slice(0, 3).map((node) => node.getBoundingClientRect().top))
    expect(tops[0]).toBe(tops[1])
    expect(tops[2]).toBeGreaterThan(tops[0])
    await page.keyboard.press('Escape')
    await shortcuts.waitFor({ state: 'detached' })

    const appMenu = page.getByRole('menu', { name: 'Appmenu' })
    await page.locator('aside.sidebar').click({ button: 'right' })
    await appMenu.waitFor()
    await page.getByRole('menuitem', { name: 'Indstillinger' }).click()
    await page.getByRole('dialog', { name: 'Indstillinger' }).waitFor()
    await page.keyboard.press('Escape')
    await page.getByRole('dialog', { name: 'Indstillinger' }).waitFor({ state: 'detached' })
    // A dialog whose focus is not in a text field: there "?" is a key, not a character.
    await page.getByRole('button', { name: 'Sikkerhedskopier' }).click()
    await page.getByRole('dialog', { name: 'Dine sikkerhedskopier' }).waitFor()
    await page.keyboard.press('?')
    await shortcuts.waitFor()
    // The dialog below is hidden from assistive technology, not from the page.
    expect(await page.locator('[role=dialog]').count()).toBe(2)
    await page.keyboard.press('Escape')
    await page.keyboard.press('Escape')
    await page.getByRole('dialog').first().waitFor({ state: 'detached' })

    const undo = appMenu.getByRole('menuitem', { name: 'Fortryd' })
    const undoEnabled = async (where: string) => {
      await page.locator(where).first().click({ button: 'right', position: { x: 5, y: 5 } })
      await appMenu.waitFor()
      const enabled = await undo.isEnabled()
      await page.keyboard.press('Escape')
      await page.locator('[data-context-menu-portal][aria-hidden=true]').first().waitFor({ state: 'attached' })
      // The closed menu hands the focus back a moment later; keys pressed before that would still go to the menu.
      await page.waitForFunction(() => !document.activeElement?.closest('[role=menu]'))
      return enabled
    }
    await openProjectFromDashboard(page)
    expect(await undoEnabled('header.topbar')).toBe(false)
    await page.keyboard.press('Control+a')
    await page.keyboard.press('ArrowDown')
    expect(await undoEnabled('header.topbar')).toBe(true)
    await page.evaluate(() =>
      window.appHarness.store.getState().change((workspace) => {
        workspace.settings.theme = 'dark'
      }, false),
    )
    expect(await undoEnabled('aside.sidebar')).toBe(true)
    await page.evaluate(() => window.appHarness.store.getState().openProject('p-basic'))
    expect(await undoEnabled('header.topbar')).toBe(false)

    // A task card claims its right-click for its own menu.
    await page.locator('.react-flow__node-task[data-id=t3] .note-bottom').click({ button: 'right' })
    await page.getByRole('menu', { name: 'Context menu' }).waitFor()
    expect(await appMenu.isVisible()).toBe(false)
  })

  test('in a dialog, "Kopiér" copies the part of the field that is selected; the menu had the focus and the dialog stays', async () => {
    const page = await browser.sharedPage()
    await page.context().grantPermissions(['clipboard-read', 'clipboard-write'], { origin: new URL(baseUrl()).origin })
    await openShell(page)
    await openPalette(page, 'hello world')
    const input = page.locator('[cmdk-input]')
    await input.evaluate((field) => (field as HTMLInputElement).setSelectionRange(0, 5))
    await input.click({ button: 'right', position: { x: 12, y: 10 } })
    const copy = page.getByRole('menu', { name: 'Appmenu' }).getByRole('menuitem', { name: 'Kopiér' })
    await page.waitForFunction(() => document.activeElement?.textContent === 'Kopiér')
    await copy.click()
    await expect.poll(() => page.evaluate(() => navigator.clipboard.readText())).toBe('hello')
    expect(await input.isVisible()).toBe(true)
    expect(await input.inputValue()).toBe('hello world')
  })

  test('an Escape that closes the palette or a dialog closes nothing beneath it: the task panel and the selection stay', async () => {
    const page = await browser.sharedPage()
    await openShell(page)
    await openProjectFromDashboard(page)
    await page.evaluate(() => {
      const store = window.appHarness.store.getState()
      store.select(['t1', 't2'])
      store.openTask('t1')
    })
    const panel = page.locator('.task-sheet')
    await panel.waitFor()
    const opens: [string, () => Promise<void>][] = [
      ['palette', () => openPalette(page)],
      ['shortcuts', () => page.keyboard.press('?')],
    ]
    for (const [name, open] of opens) {
      await open()
      await page.waitForFunction(() => document.activeElement?.closest('[data-slot=dialog-content]'))
      // The dialog takes the Escape listener from the panel beneath a render after it showed.
      await settle(page)
      await page.keyboard.press('Escape')
      await page.locator('[data-slot=dialog-content]').waitFor({ state: 'detached' })
      const { taskId, selected } = await state(page)
      expect({ name, taskId, selected }).toEqual({ name, taskId: 't1', selected: ['t1', 't2'] })
    }
    // The next Escape is the panel's.
    await page.keyboard.press('Escape')
    await panel.waitFor({ state: 'detached' })
  })

  test('opened by keys on a sidebar button, "Indstillinger" gives the focus back to that button when the dialog closes', async () => {
    const page = await browser.sharedPage()
    await openShell(page)
    const opener = page.getByRole('button', { name: 'Sikkerhedskopier' })
    await opener.focus()
    await page.keyboard.press('Shift+F10')
    const entry = page.getByRole('menu', { name: 'Appmenu' }).getByRole('menuitem', { name: 'Indstillinger' })
    await page.waitForFunction(() => document.activeElement?.getAttribute('role') === 'menuitem')
    await page.keyboard.press('End')
    await expect.poll(() => entry.evaluate((element) => element === document.activeElement)).toBe(true)
    await page.keyboard.press('Enter')
    const dialog = page.getByRole('dialog', { name: 'Indstillinger' })
    await dialog.waitFor()
    await page.keyboard.press('Escape')
    await dialog.waitFor({ state: 'detached' })
    await expect.poll(() => opener.evaluate((element) => element === document.activeElement)).toBe(true)
  })
})
