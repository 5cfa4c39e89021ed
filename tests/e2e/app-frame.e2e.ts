import { describe, expect, test } from 'vitest'
import type { Page, Request } from 'playwright-core'
import { createPhase, createProject, createTask } from '../../interface/model/factories'
import type { BoardSettings, Project, Settings, Workspace } from '../../interface/model/schema'
import { baseUrl, openApp, openHarness, useBrowser } from './support/browser'
import { seedStorage, storedWorkspace, storeWorkspace, workspaceFixture } from './app-fixtures'
import { stopClock } from './support/clock'
import { recordToasts } from './support/toasts'

const browser = useBrowser()

const START = '2026-03-02'
const END = '2026-03-31'
const sampleName = 'Et nyt sted at begynde'

function projectWith(id: string, name: string, statuses: Array<'todo' | 'completed'>): Project {
  const project = createProject(name, START, END)
  project.id = id
  const phase = createPhase('Arbejde')
  project.phases = statuses.length > 0 ? [phase] : []
  project.tasks = statuses.map((status, index) => ({
    ...createTask(project, phase.id, START, 28 + index * 200),
    title: `Opgave ${index + 1}`,
    status,
    completedAt: status === 'completed' ? '2026-03-03T10:00:00.000Z' : null,
  }))
  return project
}

const probe = () => `${baseUrl()}/colour-probe`
// Stored project colours that try to make the sidebar's dot fetch something from the test server.
const hostileColours = () => [`url(${probe()}/plain.png)`, `transparent; background-image: url(${probe()}/declaration.png)`, `image-set("${probe()}/set.png" 1x)`]

/**
 * The sample project (with a custom day width), an empty project, one with one of three tasks done,
 * and projects whose free-text colour names an address.
 */
function frameWorkspace(settings: Partial<Settings> = {}): Workspace {
  const workspace = workspaceFixture({ onboarded: true, animations: false, ...settings })
  workspace.projects[0].board.dayWidth = 300
  workspace.projects.push(projectWith('empty', 'Tomt projekt', []), projectWith('partial', 'Halvvejs', ['todo', 'completed', 'todo']))
  workspace.projects.push(
    ...hostileColours().map((color, index) => ({ ...projectWith(`coloured-${index}`, `Farvet ${index}`, []), color, colorKey: null })),
  )
  return workspace
}

async function openShell(page: Page, workspace: Workspace): Promise<void> {
  await seedStorage(page, workspace)
  await openApp(page)
  await page.waitForSelector('.app-shell aside.sidebar')
}

/** Opens the project from the dashboard (going there first), which also empties the undo history. */
async function openProject(page: Page, name: string): Promise<void> {
  if ((await page.locator('.dashboard').count()) === 0) await page.click('button.brand')
  await page.locator('.project-open', { hasText: name }).click()
  await page.locator('.project-rename-title', { hasText: name }).waitFor()
}

const asideWidth = (page: Page) => page.locator('aside.sidebar').evaluate((element) => element.getBoundingClientRect().width)
const saveText = (page: Page) => page.locator('.save-status').textContent()
const stored = async (page: Page) => (await storedWorkspace(page))!
const storedBoard = async (page: Page) => (await stored(page)).projects[0].board
const undoButton = (page: Page) => page.locator('.project-header-actions button[aria-label=Fortryd]')

async function boardMenu(page: Page, entry: string): Promise<void> {
  await page.click('[aria-label=Boardindstillinger]')
  await page.locator('[data-slot=dropdown-menu-content]').getByText(entry, { exact: true }).click()
  await page.locator('[data-slot=dropdown-menu-content]').waitFor({ state: 'detached' })
}

describe('sidebar, bars, focus layout and delete confirmation', () => {
  // Every case opens the app afresh on the file's shared page, which is reset after each case, passed or failed, so
  // none starts from what another left.
  async function shared(): Promise<Page> {
    const page = await browser.sharedPage()
    await storeWorkspace(page, frameWorkspace())
    await openApp(page)
    await page.waitForSelector('.app-shell aside.sidebar')
    return page
  }

  test('look, light and dark: one entry size in menus, the palette\'s focus outline inside it, dark spinners and selection', async () => {
    const page = await shared()
    await openProject(page, sampleName)
    for (const theme of ['light', 'dark']) {
      await page.evaluate((dark) => document.documentElement.classList.toggle('dark', dark), theme === 'dark')
      await page.click('[aria-label=Boardindstillinger]')
      const sizes = await page.locator('[data-slot=dropdown-menu-content] [role^=menuitem]').evaluateAll((entries) => [...new Set(entries.map((entry) => getComputedStyle(entry).fontSize))])
      expect(sizes).toEqual(['11px'])
      await page.screenshot({ path: `shots/board-menu-${theme}.png` })
      await page.keyboard.press('Escape')

      await page.keyboard.press('Control+k')
      const input = page.locator('.dravo-search-popup [data-slot=command-input]')
      await input.waitFor()
      await page.keyboard.press('Tab')
      await page.keyboard.press('Shift+Tab')
      // The outline's outer edge stays inside the palette's border box.
      const overhang = await input.evaluate((field) => {
        const style = getComputedStyle(field)
        const reach = parseFloat(style.outlineOffset) + parseFloat(style.outlineWidth)
        const box = field.getBoundingClientRect()
        const panel = field.closest('.dravo-search-popup')!.getBoundingClientRect()
        return { focused: field.matches(':focus-visible'), above: Math.max(0, panel.top - (box.top - reach)) }
      })
      expect(overhang).toEqual({ focused: true, above: 0 })
      await page.screenshot({ path: `shots/palette-focus-${theme}.png` })
      await page.keyboard.press('Escape')
      await page.waitForFunction(() => document.querySelector('.dravo-search-popup') === null)

      const native = await page.evaluate(() => {
        const probe = document.createElement('p')
        probe.textContent = 'x'
        document.body.append(probe)
        const selection = getComputedStyle(probe, '::selection')
        const found = { scheme: getComputedStyle(document.documentElement).colorScheme, text: getComputedStyle(probe).color, selected: selection.color, fill: selection.backgroundColor }
        probe.remove()
        return found
      })
      expect(native.scheme).toBe(theme === 'dark' ? 'dark' : 'normal')
      // Selected text never keeps the grey body text on the grey selection fill.
      if (theme === 'dark') expect(native.selected).not.toBe(native.text)
    }
    await page.evaluate(() => document.documentElement.classList.remove('dark'))
  })

  test('dialogs and menus open and close without adding or removing a style sheet', async () => {
    const page = await shared()
    await openProject(page, sampleName)
    await page.evaluate(() => {
      const seen: string[] = []
      ;(window as unknown as { sheetChanges: string[] }).sheetChanges = seen
      new MutationObserver((records) => {
        for (const record of records) {
          for (const node of [...record.addedNodes, ...record.removedNodes]) if (node.nodeName === 'STYLE') seen.push(node.nodeName)
        }
      }).observe(document.head, { childList: true })
    })
    await page.click('[aria-label=Boardindstillinger]')
    await page.locator('[data-slot=dropdown-menu-content]').waitFor()
    await page.keyboard.press('Escape')
    await page.locator('[data-slot=dropdown-menu-content]').waitFor({ state: 'detached' })
    await page.keyboard.press('Control+k')
    await page.locator('.dravo-search-popup').waitFor()
    await page.keyboard.press('Escape')
    await page.locator('.dravo-search-popup').waitFor({ state: 'detached' })
    expect(await page.evaluate(() => (window as unknown as { sheetChanges: string[] }).sheetChanges)).toEqual([])
  })

  test('progress and task count of an empty and a partly completed project', async () => {
    const page = await shared()
    const cases: [string, string, string][] = [
      ['Tomt projekt', '0%', '0'],
      ['Halvvejs', '33%', '3'],
    ]
    for (const [name, percent, count] of cases) {
      await openProject(page, name)
      expect(await page.locator('.sidebar-progress').textContent()).toBe(`Fremdrift ${percent}`)
      expect(await page.locator('.sidebar-progress i').evaluate((element) => (element as HTMLElement).style.width)).toBe(percent)
      expect(await page.locator('button[aria-label^=Opgaveliste] small').textContent()).toBe(count)
      expect(await page.locator('.sidebar-project').textContent()).toBe(name)
    }
  })

  test('a project colour that names an address fetches nothing', async () => {
    // A page of its own, so the watch on its requests goes with it.
    const page = await browser.newPage()
    const fetched: string[] = []
    page.on('request', (request: Request) => {
      if (request.url().includes('colour-probe')) fetched.push(request.url())
    })
    await openShell(page, frameWorkspace())
    for (const index of hostileColours().keys()) {
      await openProject(page, `Farvet ${index}`)
      await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))))
      expect(await page.locator('.sidebar-project span').evaluate((element) => getComputedStyle(element).backgroundImage)).toBe('none')
    }
    expect(fetched).toEqual([])
  })

  test('a new resolution drops the custom day width in one undo step; the board tools show on the board only', async () => {
    const page = await shared()
    await openProject(page, sampleName)
    const before = await storedBoard(page)
    expect(before).toMatchObject({ resolution: 'week', dayWidth: 300 })

    await page.click('.resolution-select')
    await page.getByRole('option', { name: 'Dag' }).click()
    await expect.poll(async () => (await storedBoard(page)).resolution).toBe('day')
    expect((await storedBoard(page)).dayWidth).toBeUndefined()
    await page.keyboard.press('Control+z')
    await expect.poll(async () => (await storedBoard(page)).resolution).toBe('week')
    expect((await storedBoard(page)).dayWidth).toBe(300)
    expect(await page.locator('.resolution-select').textContent()).toBe('Uge')
    expect(await undoButton(page).isEnabled()).toBe(false)

    for (const tab of ['Overblik', 'Opgaveliste', 'Tidslinje', 'Kalender', 'Arbejdsflow', 'Procesboard']) {
      await page.click(`[role=tab]:has-text("${tab}")`)
      await page.locator('[role=tab][aria-selected=true]', { hasText: tab }).waitFor()
      const onBoard = tab === 'Procesboard'
      expect(await page.locator('.toolbar-tools .resolution-select').count()).toBe(onBoard ? 1 : 0)
      expect(await page.locator('.toolbar-tools [aria-label=Boardindstillinger]').count()).toBe(onBoard ? 1 : 0)
      expect(await page.locator('.toolbar-tools').getByRole('button', { name: 'Filter' }).count()).toBe(1)
    }
  })

  test('each check entry of the board menu is one undo step', async () => {
    const page = await shared()
    await openProject(page, sampleName)
    const entries: [keyof BoardSettings, string][] = [
      ['grid', 'Vis gitter'],
      ['snap', 'Snap højden til gitter'],
      ['weekends', 'Vis weekender'],
      ['weekNumbers', 'Vis ugenumre'],
      ['hideCompleted', 'Skjul afsluttede'],
      ['minimap', 'Vis minimap'],
      ['stackCards', 'Stabl kort på samme dag'],
    ]
    const states = [await storedBoard(page)]
    for (const [key, label] of entries) {
      await page.click('[aria-label=Boardindstillinger]')
      const item = page.locator('[role=menuitemcheckbox]', { hasText: label })
      expect(await item.getAttribute('aria-checked')).toBe(String(states.at(-1)![key] === true))
      await item.click()
      await page.locator('[data-slot=dropdown-menu-content]').waitFor({ state: 'detached' })
      await expect.poll(async () => (await storedBoard(page))[key]).toBe(states.at(-1)![key] !== true)
      states.push(await storedBoard(page))
    }
    for (const state of states.slice(0, -1).reverse()) {
      await undoButton(page).click()
      await expect.poll(() => storedBoard(page)).toEqual(state)
    }
    expect(await undoButton(page).isEnabled()).toBe(false)
    // The last step back disables "Fortryd", which hands the focus to "Gentag"; the last step forward hands it back.
    const focused = () => page.evaluate(() => document.activeElement?.getAttribute('aria-label'))
    await expect.poll(focused).toBe('Gentag')
    for (const state of states.slice(1)) {
      await page.keyboard.press('Enter')
      await expect.poll(() => storedBoard(page)).toEqual(state)
    }
    await expect.poll(focused).toBe('Fortryd')
    for (const state of states.slice(0, -1).reverse()) {
      await page.keyboard.press('Enter')
      await expect.poll(() => storedBoard(page)).toEqual(state)
    }
    expect(await undoButton(page).isEnabled()).toBe(false)
  })

  test('focus and presentation hide the chrome; the exit button and Escape bring it back; chain mode outlives a project switch', async () => {
    const page = await shared()
    await openProject(page, sampleName)
    await page.locator('.react-flow__node-task').first().waitFor()
    const chrome = () => page.locator('aside.sidebar, .topbar, .project-header, .view-toolbar').count()
    expect(await chrome()).toBe(4)

    const leaves: [string, (page: Page) => Promise<void>][] = [
      ['Fokustilstand', (page) => page.click('button.exit-focus')],
      ['Præsentation', (page) => page.keyboard.press('Escape')],
      ['Fokustilstand', async (page) => {
        // Escape also leaves from inside a text field.
        await page.evaluate(() => {
          const field = document.createElement('input')
          field.id = 'probe-field'
          document.body.append(field)
          field.focus()
        })
        await page.keyboard.press('Escape')
      }],
    ]
    for (const [mode, leave] of leaves) {
      await boardMenu(page, mode)
      await page.locator('.app-shell.focus-mode').waitFor()
      expect(await chrome()).toBe(0)
      expect(await page.locator('button.exit-focus').textContent()).toBe('Tilbage Esc')
      expect(await page.locator('.react-flow__minimap, .board-controls').count()).toBe(0)
      await leave(page)
      await page.locator('.app-shell:not(.focus-mode)').waitFor()
      expect(await chrome()).toBe(4)
      expect(await page.locator('button.exit-focus').count()).toBe(0)
    }

    await page.click('[aria-label=Boardindstillinger]')
    await page.locator('[role=menuitemcheckbox]', { hasText: 'Vis valgt forbindelseskæde' }).click()
    await expect.poll(() => page.locator('.react-flow__node-task').count()).toBe(0)
    await openProject(page, 'Halvvejs')
    await page.locator('.project-view .react-flow').waitFor()
    expect(await page.locator('.react-flow__node-task').count()).toBe(0)
    await page.click('[aria-label=Boardindstillinger]')
    expect(await page.locator('[role=menuitemcheckbox]', { hasText: 'Vis valgt forbindelseskæde' }).getAttribute('aria-checked')).toBe('true')
    await page.keyboard.press('Escape')
    await page.locator('[data-slot=dropdown-menu-content]').waitFor({ state: 'detached' })
  })

  test('an edit shows "Ikke gemt" on a default button; "Gem" saves, backs up once and turns it ghost', async () => {
    const page = await shared()
    await openProject(page, sampleName)
    const save = page.locator('.topbar > button', { hasText: 'Gem' })
    const backups = () => page.evaluate(() => JSON.parse(localStorage.getItem('vestrand-backups') ?? '[]').length as number)
    const before = await backups()
    const statusBox = async () => JSON.stringify(await page.locator('.save-status').boundingBox())
    const savedBox = await statusBox()
    await boardMenu(page, 'Vis ugenumre')
    await expect.poll(() => saveText(page)).toBe('Ikke gemt')
    expect(await save.getAttribute('data-variant')).toBe('default')
    // The status keeps its box whatever it says, so its changes never move the rest of the bar.
    expect(await statusBox()).toBe(savedBox)

    const toasts = await recordToasts(page)
    await save.click()
    await expect.poll(toasts).toContain('Gemt lokalt')
    await expect.poll(() => saveText(page)).toBe('Gemt lokalt')
    expect(await save.getAttribute('data-variant')).toBe('ghost')
    expect(await backups()).toBe(before + 1)
  })

  test('asks by name; Annullér and Escape keep the project; "Slet projekt" removes it with a toast and Ctrl+Z restores it', async () => {
    const page = await shared()
    await page.click('button.brand')
    await page.waitForSelector('.dashboard .project-card')
    const ids = async () => (await stored(page)).projects.map((project) => project.id)
    const before = await ids()
    const ask = async () => {
      await page.locator('.project-card', { hasText: 'Tomt projekt' }).getByRole('button', { name: 'Projektmenu' }).click()
      await page.getByRole('menuitem', { name: 'Slet projekt' }).click()
      await page.locator('[role=dialog]').waitFor()
    }

    await ask()
    expect(await page.locator('[role=dialog] [data-slot=dialog-title]').textContent()).toBe('Slet “Tomt projekt”?')
    expect(await page.locator('[role=dialog] [data-slot=dialog-description]').textContent()).toBe(
      'Projektet fjernes fra arbejdsrummet. Du kan fortryde med Ctrl+Z.',
    )
    for (const cancel of [() => page.click('[role=dialog] button:text-is("Annullér")'), () => page.keyboard.press('Escape')]) {
      await cancel()
      await page.locator('[role=dialog]').waitFor({ state: 'detached' })
      expect(await ids()).toEqual(before)
      expect(await saveText(page)).toBe('Gemt lokalt')
      // The menu entry that asked has gone with its menu: the focus returns to the card's menu button.
      await page.waitForFunction(() => document.activeElement?.getAttribute('aria-label') === 'Projektmenu')
      await ask()
    }

    // By keyboard, so the focus has to go somewhere once the card, its menu and the dialog have gone.
    const follower = await page.evaluate(() => {
      const items = [...document.querySelectorAll('.project-grid [data-focus-item]')]
      const gone = items.findIndex((item) => item.textContent?.includes('Tomt projekt'))
      // The next card, or the one before when it was the last.
      return (items[gone + 1] ?? items[gone - 1]).querySelector('.project-title')?.textContent
    })
    await page.locator('[role=dialog] button:text-is("Slet projekt")').focus()
    const toasts = await recordToasts(page)
    await page.keyboard.press('Enter')
    await expect.poll(toasts).toContain('Projekt slettet')
    await page.locator('[role=dialog]').waitFor({ state: 'detached' })
    await expect.poll(ids).toEqual(before.filter((id) => id !== 'empty'))
    expect(await page.locator('.project-card', { hasText: 'Tomt projekt' }).count()).toBe(0)
    // The neighbouring card's menu button stands in for the deleted card's.
    await expect
      .poll(() => page.evaluate(() => `${document.activeElement?.closest('.project-card')?.querySelector('.project-title')?.textContent} ${document.activeElement?.getAttribute('aria-label')}`))
      .toBe(`${follower} Projektmenu`)

    await page.keyboard.press('Control+z')
    await expect.poll(ids).toEqual(before)
    await page.locator('.project-card', { hasText: 'Tomt projekt' }).waitFor()
  })

  test('a phase and a task made from the board\'s create menus by keyboard give the focus back to the menu\'s button', async () => {
    const page = await shared()
    await openProject(page, 'Halvvejs')
    const focused = () => page.evaluate(() => document.activeElement?.getAttribute('aria-label') ?? document.activeElement?.tagName)
    await page.locator('.phase-label .phase-add').focus()
    await page.keyboard.press('Enter')
    await page.locator('.create-menu-item', { hasText: 'Arbejde' }).focus()
    await page.keyboard.press('Enter')
    await page.waitForFunction(() => document.activeElement?.classList.contains('detail-title'))
    await page.keyboard.type('Skrevet med taster')
    await page.keyboard.press('Escape')
    await page.locator('.task-sheet').waitFor({ state: 'detached' })
    await expect.poll(focused).toBe('Tilføj opgave')
    expect((await stored(page)).projects.find((project) => project.id === 'partial')!.tasks.at(-1)!.title).toBe('Skrevet med taster')
    await page.locator('.new-phase').focus()
    await page.keyboard.press('Enter')
    await page.locator('.create-menu-item', { hasText: 'Opret ny fase' }).focus()
    await page.keyboard.press('Enter')
    await page.getByRole('dialog', { name: 'Ny fase' }).waitFor()
    await page.keyboard.press('Escape')
    await page.locator('[role=dialog]').waitFor({ state: 'detached' })
    await expect.poll(focused).toBe('Ny fase')
  })
})

describe('sidebar', () => {
  test('collapses to 72 px and opens to 232 px at any width, keeps every view reachable, and records no undo step', async () => {
    const page = await browser.newPage({ viewport: { width: 1400, height: 860 } })
    await openShell(page, frameWorkspace({ sidebarProjectsExpanded: false, sidebarBoardExpanded: false }))
    await openProject(page, sampleName)
    expect(await asideWidth(page)).toBe(232)
    expect(await page.locator('#sidebar-project-branch').count()).toBe(0)
    await expect.poll(() => saveText(page)).toBe('Gemt lokalt')

    // An undoable edit first, so the undo button has a target that collapsing must not change.
    const grid = (await storedBoard(page)).grid
    await boardMenu(page, 'Vis gitter')
    await expect.poll(async () => (await storedBoard(page)).grid).toBe(!grid)
    const saved = await storedBoard(page)
    expect(await undoButton(page).isEnabled()).toBe(true)

    await page.click('[aria-label="Vis kun ikoner"]')
    await expect.poll(() => asideWidth(page)).toBe(72)
    // Icon-only, the brand, the search and the two bottom buttons keep a name to be found and read by.
    for (const name of ['Vestrand', 'Søg eller skriv kommando', 'Sikkerhedskopier', 'Indstillinger']) {
      expect(await page.locator('.sidebar').getByRole('button', { name, exact: true }).count()).toBe(1)
    }
    await page.setViewportSize({ width: 1100, height: 860 })
    expect(await asideWidth(page)).toBe(72)
    const links = page.locator('nav[aria-label="Projektets visninger"] button.side-link')
    expect(await links.evaluateAll((elements) => elements.map((element) => element.getAttribute('title')))).toEqual([
      'Procesboard', 'Overblik', 'Opgaveliste', 'Tidslinje', 'Kalender', 'Arbejdsflow',
    ])
    for (const link of await links.all()) expect(await link.isVisible()).toBe(true)
    await page.click('nav[aria-label="Projektets visninger"] button[title=Kalender]')
    await page.locator('[role=tab][aria-selected=true]', { hasText: 'Kalender' }).waitFor()
    expect(await page.locator('.sidebar [aria-current=page]').evaluateAll((all) => all.map((link) => link.getAttribute('aria-label')))).toEqual(['Kalender'])
    expect(await page.locator('.sidebar-tree-toggle').count()).toBe(0)

    await expect.poll(() => saveText(page)).toBe('Ikke gemt')
    expect((await stored(page)).settings).toMatchObject({ sidebarCollapsed: true, sidebarProjectsExpanded: false, sidebarBoardExpanded: false })
    expect(await undoButton(page).isEnabled()).toBe(true)

    await page.click('[aria-label="Vis venstremenu"]')
    await expect.poll(() => asideWidth(page)).toBe(232)
    expect(await page.locator('#sidebar-project-branch').count()).toBe(0)
    await page.click('[aria-label="Åbn Projekter"]')
    await page.locator('#sidebar-project-branch').waitFor()
    expect(await page.locator('#sidebar-board-branch').count()).toBe(0)
    await page.click('[aria-label="Åbn Procesboard"]')
    await expect.poll(() => page.locator('#sidebar-board-branch button.side-link').count()).toBe(5)
    expect(await page.getByRole('button', { name: 'Fold Procesboard sammen' }).getAttribute('aria-expanded')).toBe('true')

    // The one undo step is still the board edit, back to the workspace as it was then, sidebar settings included.
    await undoButton(page).click()
    await expect.poll(async () => (await storedBoard(page)).grid).toBe(!saved.grid)
    expect((await stored(page)).settings).toMatchObject({ sidebarCollapsed: false, sidebarProjectsExpanded: false, sidebarBoardExpanded: false })
    expect(await undoButton(page).isEnabled()).toBe(false)
  })

  test('a project id that names no project counts as the dashboard', async () => {
    const page = await browser.newPage()
    await openHarness(page, 'app-shell', { motion: 'off' })
    await page.getByRole('button', { name: 'Harness-projekt' }).click()
    await page.locator('#sidebar-project-branch').waitFor()
    await page.evaluate(() => window.appHarness.store.setState({ projectId: 'findes-ikke' }))
    await page.locator('.dashboard').waitFor()
    expect(await page.locator('button.side-link[aria-label=Projekter]').getAttribute('class')).toBe('side-link active')
    expect(await page.locator('button.side-link[aria-label=Projekter]').getAttribute('aria-current')).toBe('page')
    expect(await page.locator('#sidebar-project-branch, .project-header, .view-toolbar').count()).toBe(0)
    expect(await page.locator('.breadcrumb [aria-current=page]').textContent()).toBe('Projekter')
  })
})

describe('top bar', () => {
  // One frame of the page's clock, and how long the top bar waits before it says a save is done.
  const frame = 16
  const savedShownAfter = 600

  test('a failed save offers a retry whose title says why; a retry that fails again toasts', async () => {
    const page = await browser.newPage()
    await seedStorage(page, frameWorkspace())
    await page.addInitScript(() => {
      const setItem = Storage.prototype.setItem
      ;(window as unknown as { storageFull: boolean }).storageFull = true
      Storage.prototype.setItem = function (this: Storage, key: string, value: string) {
        if ((window as unknown as { storageFull: boolean }).storageFull && key === 'vestrand-workspace') {
          throw new DOMException('The quota has been exceeded.', 'QuotaExceededError')
        }
        setItem.call(this, key, value)
      }
    })
    await page.clock.install()
    await openApp(page)
    const retry = page.locator('.save-status.error button')
    await retry.waitFor()
    // The store's own tries again wait for the test's clock, so none takes the button away between storage mending and the press.
    await stopClock(page)
    expect(await retry.textContent()).toBe('Gemning fejlede · prøv igen')
    expect(await retry.getAttribute('title')).toBe('QuotaExceededError: The quota has been exceeded.')

    // A save waits for the frame that shows its change.
    await retry.click()
    await page.clock.runFor(frame + 1)
    await page.locator('.toast', { hasText: 'QuotaExceededError: The quota has been exceeded.' }).waitFor()
    expect(await page.locator('.save-status.error').count()).toBe(1)

    await page.evaluate(() => {
      ;(window as unknown as { storageFull: boolean }).storageFull = false
    })
    await retry.click()
    await page.clock.runFor(frame + 1 + savedShownAfter)
    await expect.poll(() => saveText(page)).toBe('Gemt lokalt')
  })

  test('the theme toggle flips what is on screen, from "system" too, and never writes "system"', async () => {
    const page = await browser.newPage({ colorScheme: 'dark' })
    await openShell(page, frameWorkspace({ theme: 'system' }))
    const dark = () => page.evaluate(() => document.documentElement.classList.contains('dark'))
    expect(await dark()).toBe(true)
    expect(await page.locator('[aria-label="Skift tema"] svg').getAttribute('class')).toContain('lucide-sun')
    for (const [theme, isDark] of [['light', false], ['dark', true]] as const) {
      await page.click('[aria-label="Skift tema"]')
      await expect.poll(async () => (await stored(page)).settings.theme).toBe(theme)
      expect(await dark()).toBe(isDark)
    }
    expect(await page.locator('[aria-label="Skift tema"] svg').getAttribute('class')).toContain('lucide-sun')
  })
})

// Every control that `selector` finds: inside the window, apart from each other and the topmost element at its centre.
const clashes = (page: Page, selector: string) =>
  page.evaluate((selector) => {
    const controls = [...document.querySelectorAll<HTMLElement>(selector)]
    const boxes = controls.map((control) => ({ control, name: control.textContent?.trim() || control.getAttribute('aria-label') || '?', box: control.getBoundingClientRect() }))
    const faults: string[] = []
    for (const { control, name, box } of boxes) {
      if (box.left < 0 || box.top < 0 || box.right > innerWidth || box.bottom > innerHeight) faults.push(`${name} outside`)
      const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2)
      // A disabled button takes no pointer, so its own container answers for it.
      const reached = control.matches(':disabled') ? hit?.contains(control) : control.contains(hit)
      if (!hit || !reached) faults.push(`${name} covered`)
    }
    boxes.forEach((a, index) =>
      boxes.slice(index + 1).forEach((b) => {
        if (a.box.left < b.box.right && b.box.left < a.box.right && a.box.top < b.box.bottom && b.box.top < a.box.bottom) faults.push(`${a.name} over ${b.name}`)
      }),
    )
    return faults
  }, selector)

// The view toolbar's tabs and tools; the project header's title, gear and actions.
const toolbarControls = '.view-toolbar [role=tab], .toolbar-tools > *'
const headerControls = '.project-rename-title, .project-gear, .project-header-actions > *'

describe('view toolbar', () => {
  test('every tab, tool and header control stays apart and reachable at the smallest window, every scale and both sidebar widths', async () => {
    const page = await browser.newPage({ viewport: { width: 960, height: 640 } })
    await openShell(page, frameWorkspace())
    await openProject(page, sampleName)
    const faults: string[] = []
    for (const collapsed of [false, true]) {
      if (collapsed) await page.click('[aria-label="Vis kun ikoner"]')
      for (const [width, height] of [[960, 640], [1280, 800]]) {
        await page.setViewportSize({ width, height })
        for (const scale of ['1', '1.25', '1.5']) {
          await page.evaluate((value) => document.documentElement.style.setProperty('--ui-scale', value), scale)
          // The board's toolbar holds the most tools.
          for (const controls of [toolbarControls, headerControls])
            faults.push(...(await clashes(page, controls)).map((fault) => `${width}×${height} ${scale} ${collapsed ? 'icons' : 'open'}: ${fault}`))
        }
      }
    }
    expect(faults).toEqual([])
    // The smallest window keeps the tab names for assistive technology while it shows only icons.
    await page.setViewportSize({ width: 960, height: 640 })
    await page.evaluate(() => document.documentElement.style.setProperty('--ui-scale', '1'))
    await page.click('[aria-label="Vis venstremenu"]')
    expect(await page.getByRole('tab', { name: 'Arbejdsflow' }).isVisible()).toBe(true)
    await page.screenshot({ path: 'shots/view-toolbar-960.png' })
    // At 150 % a long title ends in an ellipsis; the header's buttons keep their place at its right end.
    await page.evaluate(() => document.documentElement.style.setProperty('--ui-scale', '1.5'))
    const title = page.locator('.project-rename-title')
    expect(await title.evaluate((node) => node.scrollWidth > node.clientWidth && getComputedStyle(node).textOverflow === 'ellipsis')).toBe(true)
    const [header, actions] = await Promise.all([page.locator('.project-header').boundingBox(), page.locator('.project-header-actions').boundingBox()])
    expect(header!.x + header!.width - (actions!.x + actions!.width)).toBeCloseTo(24 * 1.5, 0)
    for (const theme of ['light', 'dark']) {
      await page.evaluate((dark) => document.documentElement.classList.toggle('dark', dark), theme === 'dark')
      await page.screenshot({ path: `shots/project-header-960-150-${theme}.png` })
    }
  })
})
