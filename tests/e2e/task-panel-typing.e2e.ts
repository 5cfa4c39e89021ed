import { describe, expect, test } from 'vitest'
import type { Project } from '../../interface/model/schema'
import { openHarness, useBrowser } from './support/browser'
import { settle } from './support/board'

const browser = useBrowser({ context: { viewport: { width: 1600, height: 1000 } } })

describe('typing a new task’s title on a slow machine', () => {
  test('keys typed at once after a closed "Tilføj opgave" menu and N all go into the new task’s title, none to the board', async () => {
    const page = await browser.sharedPage()
    // With motion on: a menu that closes while it still animates in goes late, and its button once took the focus back then.
    await openHarness(page, 'app-shell', { query: { zoom: '0.4' } })
    await page.getByRole('button', { name: 'Harness-projekt' }).click()
    await page.locator('.react-flow__node-task').nth(5).waitFor()
    await settle(page)
    const project = () => page.evaluate(() => window.appHarness.store.getState().currentProject()!) as Promise<Project>
    const view = () => page.locator('.react-flow__viewport').evaluate((element) => getComputedStyle(element).transform)
    const before = await project()
    const zoom = await view()

    await page.evaluate(() => window.appHarness.store.getState().openTask('t5'))
    await page.locator('.task-sheet').getByRole('textbox', { name: 'Tags' }).focus()
    const cdp = await page.context().newCDPSession(page)
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 6 })
    try {
      await page.keyboard.press('Escape')
      await page.locator('.phase-add').first().focus()
      await page.keyboard.press('Enter')
      await page.locator('.create-menu-popover').waitFor()
      await page.keyboard.press('Escape')
      await page.keyboard.type('nfs Interview')
      await page.keyboard.press('Enter')
    } finally {
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 })
    }
    await settle(page)

    const after = await project()
    const added = after.tasks.filter((task) => !before.tasks.some((old) => old.id === task.id))
    expect(added.map((task) => task.title)).toEqual(['fs Interview'])
    expect(after.board.stackCards).toBe(before.board.stackCards)
    expect(await view()).toBe(zoom)
    await expect.poll(() => page.locator('.create-menu-popover').count()).toBe(0)
  })
})
