import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, useBrowser } from './support/browser'
import { openExportDialog } from './support/export'
import { recordToasts } from './support/toasts'
import { fakeDesktopHost, hostCalls, hostState, refuseHostCalls, requestClose, settleHostCall, workspaceFixture } from './app-fixtures'

const browser = useBrowser()
// How long a page of the whole shell may take to load, inside the test's own 120 s.
const navigationLimit = 90_000

/** The real host's refusal once the database it opened was deleted or replaced under it. */
const refusal =
  'Vestrand can no longer save: the database /data/vestrand.sqlite was deleted or replaced while Vestrand runs; nothing more is ' +
  'written to it or to a file that took its name. Your work is still in this window: keep each project with "Gem som…" in its ' +
  'menu on the dashboard, then close Vestrand with "Luk uden at gemme".'
const label = 'Kan ikke længere gemme'
const question = 'Vestrand kan ikke længere gemme'
// What every place says: what happened, and how to keep the work, by the names the interface shows.
const explanation = [
  'Vestrand kan ikke længere gemme: databasen blev slettet eller erstattet, mens Vestrand kørte',
  'Gem hvert projekt for sig med “Gem som…” i projektets menu under “Projekter”',
  'mapper, indstillinger og dit navn kommer ikke med',
  '“Luk uden at gemme”',
]

type FakeHost = {
  stored: string | null
  listening: boolean
  destroyed: boolean
  refused: Record<string, string>
  calls: { command: string; args: Record<string, unknown> }[]
  backupList: { name: string; created: number; size: number }[]
  backupTexts: Record<string, string>
  requestClose(): void
}

/**
 * The whole application on the stand-in desktop host, whose backups are `__fakeHost.backupList` (none at first) with
 * their texts in `backupTexts`; with the load held, the first one is let through.
 */
async function openDesktop({ savePath = null, held = [] }: { savePath?: string | null; held?: string[] } = {}): Promise<Page> {
  const page = await browser.newPage()
  // Loading the whole shell into a fresh context took over the default 30 s beside busy loops on two cores (load 42).
  page.setDefaultNavigationTimeout(navigationLimit)
  await fakeDesktopHost(page, { stored: JSON.stringify(workspaceFixture({ onboarded: true, animations: false })), savePath, held })
  await page.addInitScript(() => {
    const host = (window as unknown as { __fakeHost: FakeHost }).__fakeHost
    host.backupList = []
    host.backupTexts = {}
    const bridge = (window as unknown as { __VESTRAND__: { invoke(command: string, args?: Record<string, unknown>): Promise<unknown> } }).__VESTRAND__
    const invoke = bridge.invoke.bind(bridge)
    bridge.invoke = async (command, args = {}) => {
      const reply = await invoke(command, args)
      if (command === 'list_backups') return host.backupList
      return command === 'read_backup' ? (host.backupTexts[String(args.name)] ?? null) : reply
    }
  })
  await openHarness(page, 'app-shell', { motion: 'off' })
  if (held.includes('load_workspace')) await settleHostCall(page, 'load_workspace')
  await page.waitForFunction(() => (window as unknown as { __fakeHost: FakeHost }).__fakeHost.listening)
  await page.locator('.app-shell').waitFor()
  return page
}

/** The host's word that its database is lost: a plain window event, which may come more than once. */
const hostSaysLost = (page: Page) => page.evaluate(() => void window.dispatchEvent(new CustomEvent('vestrand:storage-lost')))

/** The stand-in host refuses saves and backups with its reason, as the real one does once its database is lost. */
const refuseAsLost = (page: Page) =>
  page.evaluate((text) => {
    const host = (window as unknown as { __fakeHost: FakeHost }).__fakeHost
    host.refused.save_workspace = host.refused.create_backup = text
  }, refusal)

/** The stand-in host finds its database lost at the page's first close call: it says so just before every close request from then on. */
const loseAtCloseCall = (page: Page) =>
  page.evaluate(() => {
    const host = (window as unknown as { __fakeHost: FakeHost }).__fakeHost
    const request = host.requestClose
    host.requestClose = () => {
      if (host.listening && host.calls.some((call) => call.command === 'window_close')) window.dispatchEvent(new CustomEvent('vestrand:storage-lost'))
      request()
    }
  })

/** The lost-state question opens by `press`, offers to close without saving instead of saving, and "Annullér" closes it. */
async function explainsBy(page: Page, press: () => Promise<void>) {
  const dialog = page.getByRole('dialog', { name: question })
  await press()
  await dialog.waitFor()
  const buttons = (await dialog.getByRole('button').allTextContents()).map((text) => text.trim())
  expect(buttons).toContain('Luk uden at gemme')
  expect(buttons).not.toContain('Gem og luk')
  await dialog.getByRole('button', { name: 'Annullér' }).click()
  await dialog.waitFor({ state: 'detached' })
}

const expectExplained = (text: string | null) => {
  for (const part of explanation) expect(text).toContain(part)
}

describe('once the database is lost under the program', { timeout: 120_000 }, () => {
  test('said with nothing unsaved: the top bar and the task panel say so in Danish, and their press and "Gem" explain instead of saving', async () => {
    const page = await openDesktop()
    const status = page.locator('.save-status')
    await expect.poll(() => status.textContent()).toBe('Gemt lokalt')
    // Everything the status region holds, as each change leaves it: what a screen reader is told.
    await page.evaluate(() => {
      const region = document.querySelector('[role=status]')!
      const said: string[] = []
      ;(window as unknown as { said: string[] }).said = said
      new MutationObserver(() => said.push(region.textContent ?? '')).observe(region, { childList: true, subtree: true, characterData: true })
    })
    const toasts = await recordToasts(page)

    await hostSaysLost(page)
    await hostSaysLost(page)
    const button = status.getByRole('button', { name: label })
    await button.waitFor()
    await page.screenshot({ path: 'shots/app-storage-lost.png' })
    const title = await button.getAttribute('title')
    expectExplained(title)
    await expect.poll(() => page.evaluate(() => (window as unknown as { said: string[] }).said)).toEqual([title])

    const saves = (await hostCalls(page, 'save_workspace')).length
    await explainsBy(page, () => button.click())
    await explainsBy(page, () => page.keyboard.press('Control+s'))
    expect(await hostCalls(page, 'save_workspace')).toHaveLength(saves)
    expect(await toasts()).toEqual([])

    await page.locator('.project-open').first().click()
    const card = page.locator('.react-flow__node-task').first()
    await card.locator('.note-bottom').click()
    const failure = page.locator('.task-sheet button.save-failure')
    await failure.waitFor()
    expect(await failure.textContent()).toBe(label)
    expectExplained(await failure.getAttribute('title'))
    await explainsBy(page, () => failure.click())
    expect(await status.textContent()).toBe(label)
  })

  test('a save refused for that reason: a backup’s toast and the backups dialog say it in Danish, the toast as a failure; the export keeps the project all the same', async () => {
    const page = await openDesktop({ savePath: '/home/ida/Plan.vestrand-projekt' })
    await refuseAsLost(page)
    // Opening a project stamps it: a save, which the host refuses.
    await page.locator('.project-open').first().click()
    await page.locator('.save-status').getByRole('button', { name: label }).waitFor()

    const toasts = await recordToasts(page)
    await page.getByRole('button', { name: 'Projektindstillinger' }).click()
    await page.getByRole('menuitem', { name: 'Opret sikkerhedskopi' }).click()
    await expect.poll(toasts).toHaveLength(1)
    expectExplained((await toasts())[0])
    expect(await page.locator('.toast .lucide-check').count()).toBe(0)
    expect(await page.locator('.toast .lucide-circle-alert').count()).toBe(1)

    await openExportDialog(page)
    const dialog = page.locator('.export-dialog')
    await dialog.getByRole('combobox', { name: 'Eksportformat' }).click()
    await page.getByRole('option', { name: 'Projekt · Alle data', exact: true }).click()
    await dialog.getByRole('button', { name: 'Eksportér', exact: true }).click()
    await dialog.waitFor({ state: 'detached' })
    expect((await hostCalls(page, 'file_write')).map((call) => call.args.path)).toEqual(['/home/ida/Plan.vestrand-projekt'])

    await page.locator('.sidebar button:has-text("Sikkerhedskopier")').click()
    await page.getByRole('button', { name: 'Opret backup nu' }).click()
    const line = page.locator('[role=dialog] .form-error')
    await line.waitFor()
    expectExplained(await line.textContent())
  })

  test('found by the host at the close call of a request with nothing unsaved: the page asks instead of closing, and "Luk uden at gemme" closes', async () => {
    const page = await openDesktop()
    await expect.poll(() => page.locator('.save-status').textContent()).toBe('Gemt lokalt')
    await loseAtCloseCall(page)
    // As Ctrl+Q or the window's own button: nothing unsaved, so the page calls for the close, and the host finds the loss.
    await requestClose(page)
    const dialog = page.getByRole('dialog', { name: question })
    await dialog.waitFor()
    expect((await hostState(page)).destroyed).toBe(false)

    await dialog.getByRole('button', { name: 'Luk uden at gemme' }).click()
    await page.waitForFunction(() => (window as unknown as { __fakeHost: FakeHost }).__fakeHost.destroyed)
    expect(await hostCalls(page, 'window_destroy')).toHaveLength(1)
  })
})

/** What another program put at the database's name: the same workspace with its first project renamed. */
function foreignText(): string {
  const workspace = workspaceFixture({ onboarded: true, animations: false })
  workspace.projects[0].name = 'FREMMED'
  return JSON.stringify(workspace)
}

const setHostStored = (page: Page, text: string) =>
  page.evaluate((value) => void ((window as unknown as { __fakeHost: FakeHost }).__fakeHost.stored = value), text)

const cardNames = (page: Page) => page.locator('.project-card .project-title').allTextContents()

// Wheel steps upwards at the top of "Projekter", in one go, so they read as one pull past the threshold.
async function pull(page: Page) {
  await page.locator('.dashboard-refresh').waitFor()
  await page.evaluate(() => {
    const section = document.querySelector('.dashboard-refresh')!
    for (let i = 0; i < 4; i += 1) section.dispatchEvent(new WheelEvent('wheel', { deltaY: -40, bubbles: true, cancelable: true }))
  })
}

describe('the window’s workspace, the only copy of the work once the database is lost', { timeout: 120_000 }, () => {
  // How the refresh meets the file that now has the database's name, and whether the stand-in host holds its read.
  const refreshes: [string, string[], (page: Page) => Promise<void>][] = [
    ['the host would read the replacement for it', [], async (page) => {
      await hostSaysLost(page)
      await setHostStored(page, foreignText())
      await pull(page)
    }],
    ['the host refuses the read with its reason', [], async (page) => {
      await hostSaysLost(page)
      await refuseHostCalls(page, 'load_workspace', refusal)
      await pull(page)
    }],
    ['the loss is heard while the read is under way', ['load_workspace'], async (page) => {
      const loads = (await hostCalls(page, 'load_workspace')).length
      await pull(page)
      await expect.poll(async () => (await hostCalls(page, 'load_workspace')).length).toBe(loads + 1)
      await setHostStored(page, foreignText())
      await hostSaysLost(page)
      await settleHostCall(page, 'load_workspace')
    }],
  ]

  test.each(refreshes)('a pull to refresh on "Projekter" when %s: the window keeps its projects and says why in Danish', async (_, held, refresh) => {
    const page = await openDesktop({ held })
    const names = await cardNames(page)
    expect(names).not.toContain('FREMMED')
    const toasts = await recordToasts(page)
    await refresh(page)
    await expect.poll(toasts).toHaveLength(1)
    const [said] = await toasts()
    expect(said).not.toContain('Projekterne er opdateret')
    expectExplained(said)
    await expect.poll(() => page.locator('.dashboard-refresh').getAttribute('data-state')).toBe('idle')
    expect(await cardNames(page)).toEqual(names)
  })

  test('a backup restored: refused with the reason in Danish, the window keeps its projects, and the host’s refused list reads in Danish too', async () => {
    const page = await openDesktop()
    const names = await cardNames(page)
    await page.evaluate((text) => {
      const host = (window as unknown as { __fakeHost: FakeHost }).__fakeHost
      host.backupList = [{ name: 'vestrand-1.backup', created: Date.UTC(2026, 2, 2, 9), size: text.length }]
      host.backupTexts = { 'vestrand-1.backup': text }
    }, foreignText())
    await hostSaysLost(page)
    const toasts = await recordToasts(page)
    const openBackups = async () => {
      await page.locator('.sidebar button:has-text("Sikkerhedskopier")').click()
      return page.getByRole('dialog', { name: 'Dine sikkerhedskopier' })
    }

    const dialog = await openBackups()
    await dialog.getByRole('button', { name: 'Gendan', exact: true }).click()
    await dialog.getByRole('button', { name: 'Gendan snapshot' }).click()
    const line = dialog.locator('.form-error')
    // A restore that went through says so in a toast and closes the dialog.
    await line.or(page.locator('.toast')).first().waitFor()
    expect(await line.count()).toBe(1)
    expectExplained(await line.textContent())
    await page.keyboard.press('Escape')
    await dialog.waitFor({ state: 'detached' })
    expect(await toasts()).not.toContain('Backup gendannet')
    expect(await cardNames(page)).toEqual(names)

    await refuseHostCalls(page, 'list_backups', refusal)
    const again = await openBackups()
    await again.locator('.form-error').waitFor()
    expectExplained(await again.locator('.form-error').textContent())
    expect(await again.locator('.backup-list > div').count()).toBe(0)
  })
})
