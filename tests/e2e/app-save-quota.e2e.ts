import { describe, expect, test } from 'vitest'
import { parseWorkspace } from '../../interface/model/schema'
import { openApp, useBrowser } from './support/browser'
import { seedStorage, storedText, waitForWorkspace, workspaceFixture, workspaceKey } from './app-fixtures'

const browser = useBrowser()

// Chromium's local storage takes 5 Mi characters per origin, keys included; the test checks that it still does.
const room = 5 * 1024 * 1024 - workspaceKey.length

// Reading, checking and drawing a workspace of 5 Mi characters takes a starved page minutes, not the seconds an action is
// usually given: the test's limits are sized for that.
describe('a save the storage quota refuses', { timeout: 360_000 }, () => {
  test('shows the save error and leaves the last stored workspace as it was', async () => {
    // A workspace ten characters short of the quota: opening its project stamps a `lastOpened` that does not fit.
    const workspace = workspaceFixture({ onboarded: true })
    const project = workspace.projects[0]
    project.lastOpened = ''
    project.description = ''
    project.description = 'x'.repeat(room - 10 - JSON.stringify(parseWorkspace(workspace)).length)
    const stored = JSON.stringify(parseWorkspace(workspace))
    expect(stored.length).toBe(room - 10)

    const page = await browser.newPage()
    page.setDefaultTimeout(150_000)
    await seedStorage(page, stored)
    // Counts the writes of the workspace that storage took.
    await page.addInitScript((key) => {
      const setItem = Storage.prototype.setItem
      const counter = window as unknown as { workspaceWrites: number }
      counter.workspaceWrites = 0
      Storage.prototype.setItem = function (this: Storage, name: string, value: string) {
        setItem.call(this, name, value)
        if (name === key) counter.workspaceWrites += 1
      }
    }, workspaceKey)
    await openApp(page)
    await waitForWorkspace(page)
    // The save-back after loading is the same text, so it still fits.
    await page.waitForFunction(() => (window as unknown as { workspaceWrites: number }).workspaceWrites === 1)
    const retry = page.locator('button:text-is("Gemning fejlede · prøv igen")')
    expect(await retry.count()).toBe(0)
    const fits = await page.evaluate(() => {
      const attempt = (text: string) => {
        try {
          localStorage.setItem('q', text)
          return true
        } catch {
          return false
        } finally {
          localStorage.removeItem('q')
        }
      }
      return [attempt('x'.repeat(9)), attempt('x'.repeat(10))]
    })
    expect(fits).toEqual([true, false])

    await page.locator('.project-open', { hasText: project.name }).click()
    await retry.waitFor()
    expect(await retry.getAttribute('title')).toMatch(/^QuotaExceededError: /)
    expect(await storedText(page)).toBe(stored)
  })
})
