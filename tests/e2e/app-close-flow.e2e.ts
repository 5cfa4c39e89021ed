import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import type { Settings } from '../../interface/model/schema'
import { openHarness, useBrowser } from './support/browser'
import { fakeDesktopHost, hostCalls, hostState, requestClose, settleHostCall, workspaceFixture } from './app-fixtures'
import { recordToasts } from './support/toasts'

const browser = useBrowser()

const question = 'Gem ændringer før du lukker?'

/** The whole application on the stand-in desktop host, with the store reachable for the test. */
async function openDesktop(settings: Partial<Settings>, held: string[] = []): Promise<Page> {
  const page = await browser.newPage()
  await fakeDesktopHost(page, { stored: JSON.stringify(workspaceFixture({ animations: false, ...settings })), held })
  await openHarness(page, 'app-shell', { motion: 'off' })
  await page.waitForFunction(() => (window as unknown as { __fakeHost: { listening: boolean } }).__fakeHost.listening)
  return page
}

/** An undoable edit: a reason to ask before closing. */
const edit = (page: Page, name: string) =>
  page.evaluate((text) => {
    window.appHarness.store.getState().change((workspace) => {
      workspace.projects[0].name = text
    })
  }, name)

/** Opening a project stamps it without marking anything as unsaved: a save, but no reason to ask. */
const quietChange = (page: Page) =>
  page.evaluate(() => {
    const { workspace, openProject } = window.appHarness.store.getState()
    openProject(workspace!.projects[0].id)
  })

const destroyed = (page: Page) => page.waitForFunction(() => (window as unknown as { __fakeHost: { destroyed: boolean } }).__fakeHost.destroyed)

describe('closing the desktop window', { timeout: 120_000 }, () => {
  test('with changes: the question, once; a failed backup and a failed close call keep it; then "Gem og luk" closes', async () => {
    const page = await openDesktop({ onboarded: true }, ['create_backup', 'window_close'])
    await page.locator('.app-shell').waitFor()
    const toasts = await recordToasts(page)
    await edit(page, 'Ændret før lukning')

    await requestClose(page)
    const dialog = page.getByRole('dialog', { name: question })
    await dialog.waitFor()
    await requestClose(page)
    await page.screenshot({ path: 'shots/app-close-question.png' })
    expect(await page.getByRole('dialog').count()).toBe(1)
    await dialog.getByRole('button', { name: 'Annullér' }).click()
    await dialog.waitFor({ state: 'detached' })

    // While the backup is written both buttons wait and Escape keeps the question.
    await requestClose(page)
    await dialog.getByRole('button', { name: 'Gem og luk' }).click()
    await dialog.locator('.spin').waitFor()
    expect(await dialog.getByRole('button', { disabled: true }).count()).toBe(2)
    await page.keyboard.press('Escape')
    await settleHostCall(page, 'create_backup', 'backup folder is read-only')
    await expect.poll(toasts).toContain('Gemning fejlede: backup folder is read-only')
    expect(await dialog.isVisible()).toBe(true)

    await dialog.getByRole('button', { name: 'Gem og luk' }).click()
    await settleHostCall(page, 'create_backup')
    await settleHostCall(page, 'window_close', 'window is busy')
    await expect.poll(toasts).toContain('Kan ikke lukke sikkert: window is busy')
    expect((await hostState(page)).destroyed).toBe(false)
    expect(await dialog.isVisible()).toBe(true)

    // Nothing changed since that backup: this time no backup, only the close.
    await dialog.getByRole('button', { name: 'Gem og luk' }).click()
    await settleHostCall(page, 'window_close')
    await destroyed(page)
    const host = await hostState(page)
    expect(host.backups).toBe(1)
    expect(JSON.parse(host.stored!).projects[0].name).toBe('Ændret før lukning')
    expect(await hostCalls(page, 'window_destroy')).toHaveLength(1)
  })

  test('asked by a key the host keeps (Ctrl+Q) after a press in the page, the question shows the ring of its focused button', async () => {
    const page = await openDesktop({ onboarded: true })
    await page.locator('.app-shell').waitFor()
    await edit(page, 'Ændret før lukning')
    await page.mouse.click(700, 400)
    // The desktop's Ctrl+Q never reaches the page: the host turns it into a close request.
    await requestClose(page)
    await page.getByRole('dialog', { name: question }).waitFor()
    const focused = () =>
      page.evaluate(() => {
        const active = document.activeElement as HTMLElement
        return `${active.textContent?.trim()}: ${getComputedStyle(active).outlineStyle}`
      })
    await expect.poll(focused).toBe('Annullér: solid')
  })

  test('asked while typing a task title, Escape or "Annullér" leaves the panel open, the typed title kept and the focus in the field', async () => {
    const page = await openDesktop({ onboarded: true })
    await page.locator('.project-open').first().click()
    await page.locator('.react-flow__node-task .post-it').first().focus()
    await page.keyboard.press('Enter')
    const title = page.locator('input[aria-label="Opgavens titel"]')
    const dialog = page.getByRole('dialog', { name: question })
    for (const [typed, answer] of [[' først', 'Escape'], [' så', 'Annullér']] as const) {
      await title.focus()
      await page.keyboard.press('End')
      await page.keyboard.type(typed)
      await requestClose(page)
      await dialog.waitFor()
      if (answer === 'Escape') await page.keyboard.press('Escape')
      else await dialog.getByRole('button', { name: answer }).click()
      await dialog.waitFor({ state: 'detached' })
      await expect.poll(() => title.evaluate((field) => field === document.activeElement), { message: answer }).toBe(true)
    }
    expect(await title.inputValue()).toBe('Afklar vision og rammer først så')
    expect(await page.evaluate(() => window.appHarness.store.getState().taskId)).not.toBeNull()
  })

  test('without changes: waits for the pending save; a failed one keeps the window with the toast, a good one closes it', async () => {
    const page = await openDesktop({ onboarded: true }, ['save_workspace'])
    await settleHostCall(page, 'save_workspace')
    await page.locator('.app-shell').waitFor()
    const toasts = await recordToasts(page)

    await quietChange(page)
    await requestClose(page)
    await settleHostCall(page, 'save_workspace', 'disk full')
    await expect.poll(toasts).toContain('Kan ikke lukke sikkert: disk full')
    expect(await hostCalls(page, 'window_close')).toHaveLength(0)
    // The failed save is tried again by itself; this try succeeds.
    await settleHostCall(page, 'save_workspace')

    await quietChange(page)
    await requestClose(page)
    expect(await hostCalls(page, 'window_close')).toHaveLength(0)
    await settleHostCall(page, 'save_workspace')
    await destroyed(page)
    expect(await hostCalls(page, 'window_close')).toHaveLength(1)
    expect(await page.getByRole('dialog').count()).toBe(0)
    expect((await hostState(page)).backups).toBe(0)
  })

  test('a theme chosen during the intro brings the question over the intro; "Gem og luk" backs up and closes', async () => {
    const page = await openDesktop({ onboarded: false })
    await page.locator('.intro-screen').waitFor()
    await page.evaluate(() =>
      window.appHarness.store.getState().change((workspace) => {
        workspace.settings.theme = 'dark'
      }, false),
    )
    await requestClose(page)
    const dialog = page.getByRole('dialog', { name: question })
    await dialog.waitFor()
    await page.screenshot({ path: 'shots/app-close-question-intro.png' })
    expect(await page.locator('.intro-screen').count()).toBe(1)
    await dialog.getByRole('button', { name: 'Gem og luk' }).click()
    await destroyed(page)
    expect((await hostState(page)).backups).toBe(1)
  })
})
