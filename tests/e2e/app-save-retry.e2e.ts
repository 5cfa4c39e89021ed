import { describe, expect, test } from 'vitest'
import { openApp, useBrowser } from './support/browser'
import { storedWorkspace, storeWorkspace, waitForWorkspace, workspaceFixture, workspaceKey } from './app-fixtures'

const browser = useBrowser()

describe('a save that fails while the task panel is open', { timeout: 120_000 }, () => {
  test('shows in the panel’s header and is stored by itself once storage takes writes again', async () => {
    const page = await browser.sharedPage()
    const workspace = workspaceFixture({ onboarded: true, animations: false })
    const project = workspace.projects[0]
    await storeWorkspace(page, workspace)
    await openApp(page)
    await waitForWorkspace(page)
    await page.locator('.project-open', { hasText: project.name }).click()
    const card = page.locator('.react-flow__node-task').first()
    const taskId = await card.getAttribute('data-id')
    await card.locator('.note-bottom').click()
    const panel = page.locator('.task-sheet')
    const header = panel.locator('[data-slot=sheet-description]')
    await expect.poll(() => header.textContent()).toBe('OPGAVEDETALJER · GEMMES AUTOMATISK')

    // Storage refuses the workspace's writes, as a full quota or a locked database does, until told otherwise.
    await page.evaluate((key) => {
      const setItem = Storage.prototype.setItem
      const gate = window as unknown as { refuseSaves: boolean }
      gate.refuseSaves = true
      Storage.prototype.setItem = function (this: Storage, name: string, value: string) {
        if (name === key && gate.refuseSaves) throw new DOMException('Lageret er fuldt', 'QuotaExceededError')
        setItem.call(this, name, value)
      }
    }, workspaceKey)
    const description = panel.getByRole('textbox', { name: 'Beskrivelse' })
    await description.click()
    await page.keyboard.type('x')
    const retry = panel.getByRole('button', { name: 'Gemning fejlede · prøv igen' })
    await retry.waitFor()
    expect(await retry.getAttribute('title')).toBe('QuotaExceededError: Lageret er fuldt')
    // Seen where the user works: nothing covers it.
    expect(
      await retry.evaluate((button) => {
        const box = button.getBoundingClientRect()
        return button.contains(document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2))
      }),
    ).toBe(true)

    // Mended while the button has the focus: it goes, and the focus stays in the panel.
    await retry.focus()
    await page.evaluate(() => void ((window as unknown as { refuseSaves: boolean }).refuseSaves = false))
    await expect.poll(() => header.textContent()).toBe('OPGAVEDETALJER · GEMMES AUTOMATISK')
    const stored = await storedWorkspace(page)
    expect(stored?.projects.find((candidate) => candidate.id === project.id)?.tasks.find((task) => task.id === taskId)?.description).toBe(
      await description.inputValue(),
    )
    expect(await description.inputValue()).toMatch(/x$/)
    expect(await page.evaluate(() => !!document.activeElement?.closest('.task-sheet'))).toBe(true)
  })
})
