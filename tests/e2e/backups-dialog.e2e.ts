import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openApp, useBrowser } from './support/browser'
import { storeWorkspace, storedWorkspace, workspaceFixture } from './app-fixtures'
import { recordToasts } from './support/toasts'
import type { Settings, Workspace } from '../../interface/model/schema'

const browser = useBrowser()

interface Entry {
  name: string
  created: number
  size: number
  data: string
}

async function openShell(page: Page, settings: Partial<Settings> = {}, backups?: Entry[]) {
  const workspace = workspaceFixture({ onboarded: true, animations: false, ...settings })
  await storeWorkspace(page, workspace)
  if (backups) await page.evaluate((text) => localStorage.setItem('vestrand-backups', text), JSON.stringify(backups))
  await openApp(page)
  await page.waitForSelector('.app-shell .main-area')
  return workspace
}

function storedBackups(page: Page): Promise<Entry[]> {
  return page.evaluate(() => JSON.parse(localStorage.getItem('vestrand-backups') ?? '[]') as Entry[])
}

async function openBackups(page: Page) {
  await page.click('.sidebar button:has-text("Sikkerhedskopier")')
  await page.waitForSelector('[role=dialog] .backup-toolbar')
}

async function closeDialog(page: Page) {
  await page.keyboard.press('Escape')
  await page.waitForFunction(() => document.querySelector('[role=dialog]') === null)
}

const rows = (page: Page) => page.locator('.backup-list > div')

async function createBackupNow(page: Page) {
  const before = await rows(page).count()
  await page.click('button:has-text("Opret backup nu")')
  await expect.poll(() => rows(page).count()).toBe(before + 1)
}

async function restoreRow(page: Page, index: number) {
  await rows(page).nth(index).locator('button:has-text("Gendan")').click()
  await page.click('.confirm-inline button:has-text("Gendan snapshot")')
}

async function undoDisabled(page: Page): Promise<boolean> {
  const box = (await page.locator('.main-area').boundingBox())!
  await page.mouse.click(box.x + box.width - 30, box.y + box.height - 30, { button: 'right' })
  const disabled = await page.locator('[aria-label=Appmenu] [role=menuitem]:has-text("Fortryd")').evaluate((item) => (item as HTMLButtonElement).disabled)
  await page.keyboard.press('Escape')
  return disabled
}

describe('backups dialog', { timeout: 120_000 }, () => {
  test('with no backups the empty line shows; "Opret backup nu" adds a row with its time, size and toast', async () => {
    const page = await browser.sharedPage()
    await openShell(page)
    await openBackups(page)
    await page.waitForSelector('p.muted:has-text("Ingen snapshots endnu.")')
    expect(await page.locator('button:has-text("Åbn mappe")').count()).toBe(0)

    const toasts = await recordToasts(page)
    await createBackupNow(page)
    await expect.poll(toasts).toContain('Backup oprettet')
    expect(await page.locator('p.muted').count()).toBe(0)
    const [entry] = await storedBackups(page)
    const row = rows(page).first()
    expect(await row.locator('b').textContent()).toBe(await page.evaluate((ms) => new Date(ms).toLocaleString('da-DK'), entry.created))
    const kb = (Math.round((entry.size * 10) / 1024) / 10).toFixed(1)
    expect(await row.locator('small').textContent()).toBe(`Hele arbejdsområdet · ${kb} KB`)
    // Every row's "Gendan" shares its name; the row's time describes it.
    expect(await row.locator('button:has-text("Gendan")').evaluate((button) => document.getElementById(button.getAttribute('aria-describedby')!)?.textContent)).toBe(
      await row.locator('b').textContent(),
    )

    // By keyboard: "Annullér" takes the confirmation away and hands the focus back to the row's "Gendan".
    await row.locator('button:has-text("Gendan")').focus()
    await page.keyboard.press('Enter')
    await page.keyboard.press('Tab')
    await page.keyboard.press('Tab')
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Annullér')
    await page.keyboard.press('Enter')
    await page.waitForFunction(() => document.querySelector('.confirm-inline') === null)
    expect(await row.locator('button:has-text("Gendan")').evaluate((button) => button === document.activeElement)).toBe(true)
  })

  test('restoring an older backup brings its workspace back with no project open, unsaved and without undo', async () => {
    const page = await browser.sharedPage()
    const workspace = await openShell(page)
    const project = workspace.projects[0]
    await openBackups(page)
    await createBackupNow(page)
    await closeDialog(page)
    const [older] = await storedBackups(page)

    // An undoable edit on the board, then a newer backup of it.
    await page.getByText(project.name, { exact: true }).first().click()
    await page.locator('.react-flow__node-task').first().click({ button: 'right' })
    await page.locator('[role=menuitem]').filter({ hasText: /^(Afslut|Genåbn)$/ }).click()
    expect(await undoDisabled(page)).toBe(false)
    await openBackups(page)
    await createBackupNow(page)

    const toasts = await recordToasts(page)
    await restoreRow(page, 1)
    await page.waitForFunction(() => document.querySelector('[role=dialog]') === null)
    await expect.poll(toasts).toContain('Backup gendannet')
    await expect.poll(async () => JSON.stringify(await storedWorkspace(page))).toBe(JSON.stringify(JSON.parse(older.data)))
    expect(await page.locator('.react-flow').count()).toBe(0)
    // The top bar leaves "Gemmer…" a little after the restored workspace is stored.
    await expect.poll(() => page.locator('.topbar').textContent()).toContain('Ikke gemt')
    expect(await undoDisabled(page)).toBe(true)

    // The backup of the current data made before the restore is one more entry.
    await openBackups(page)
    await expect.poll(() => rows(page).count()).toBe(3)
  })

  test('with retention 2 and two backups, restoring the oldest succeeds', async () => {
    const page = await browser.sharedPage()
    await openShell(page, { backupRetention: 2, userName: 'Første' })
    await openBackups(page)
    await createBackupNow(page)
    await closeDialog(page)
    const [oldest] = await storedBackups(page)
    await openBackups(page)
    await createBackupNow(page)
    expect(await rows(page).count()).toBe(2)

    const toasts = await recordToasts(page)
    await restoreRow(page, 1)
    await expect.poll(toasts).toContain('Backup gendannet')
    await expect.poll(async () => (await storedWorkspace(page))?.settings.userName).toBe('Første')
    expect(JSON.stringify(await storedWorkspace(page))).toBe(JSON.stringify(JSON.parse(oldest.data)))
  })

  test('a backup that does not parse shows the error, replaces nothing, and the error stays after a later success', async () => {
    const page = await browser.sharedPage()
    const broken: Entry = { name: 'vestrand-1000.backup', created: 1000, size: 9, data: '{"schema' }
    await openShell(page, {}, [broken])
    const before = await storedWorkspace(page)
    await openBackups(page)
    await expect.poll(() => rows(page).count()).toBe(1)
    // By keyboard: each button is disabled while its work runs, which drops its focus; it takes the focus back after.
    const focusedText = () => page.evaluate(() => document.activeElement?.textContent)
    await rows(page).first().locator('button:has-text("Gendan")').click()
    await page.locator('.confirm-inline button:has-text("Gendan snapshot")').focus()
    await page.keyboard.press('Enter')
    const error = page.locator('[role=dialog] .form-error')
    await error.waitFor()
    const text = await error.textContent()
    expect(text).toMatch(/^SyntaxError: /)
    expect(await page.locator('.confirm-inline').count()).toBe(1)
    expect(await storedWorkspace(page)).toEqual(before as Workspace)
    expect((await storedBackups(page)).length).toBe(1)
    await expect.poll(focusedText).toBe('Gendan snapshot')

    await page.locator('button:has-text("Opret backup nu")').focus()
    const toasts = await recordToasts(page)
    await page.keyboard.press('Enter')
    await expect.poll(toasts).toContain('Backup oprettet')
    await expect.poll(() => rows(page).count()).toBe(2)
    expect(await error.textContent()).toBe(text)
    await expect.poll(focusedText).toBe('Opret backup nu')
  })
})
