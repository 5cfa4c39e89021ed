import { describe, expect, test } from 'vitest'
import type { Project } from '../../interface/model/schema'
import { openHarness, useBrowser } from './support/browser'
import { settle } from './support/board'
import { typist } from './support/typist'

const browser = useBrowser({ context: { viewport: { width: 1600, height: 1000 } } })

describe('typing a new task’s title at once after a create menu, on a slow machine', () => {
  test('a title typed after "Tilføj opgave" picks nothing and makes nothing; Enter makes the task in that phase and its title keeps every key; after Escape or the close button keys reach no board key', async () => {
    const page = await browser.sharedPage()
    // With motion on: a menu that closes while it still animates in goes late, and its button once took the focus back then.
    await openHarness(page, 'app-shell', { query: { zoom: '0.4' } })
    await page.getByRole('button', { name: 'Harness-projekt' }).click()
    await page.locator('.react-flow__node-task').nth(5).waitFor()
    await settle(page)
    const project = () => page.evaluate(() => window.appHarness.store.getState().currentProject()!) as Promise<Project>
    const added = async () => (await project()).tasks.filter((task) => !before.tasks.some((old) => old.id === task.id)).map((task) => [task.phaseId, task.title])
    const view = () => page.locator('.react-flow__viewport').evaluate((element) => getComputedStyle(element).transform)
    const focused = () => page.evaluate(() => document.activeElement?.textContent ?? null)
    const menu = page.locator('.create-menu-popover')
    const before = await project()
    const zoom = await view()

    const cdp = await page.context().newCDPSession(page)
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 6 })
    // The keys of each quick run carry the times a typist makes them, however late the loaded page takes them.
    const keys = typist(cdp)
    try {
      await keys.run().click(page.locator('.phase-add').nth(1))
      await keys.type('Monter vinduer')
      await settle(page)
      expect(await added()).toEqual([])
      expect(await menu.count()).toBe(1)
      expect(await focused()).toContain('Udvikling')

      await page.keyboard.press('Enter')
      await page.keyboard.type('Monter vinduer')
      await page.keyboard.press('Enter')
      await settle(page)
      await expect.poll(added).toEqual([['ph-b', 'Monter vinduer']])
      await page.keyboard.press('Escape')
      await page.locator('.task-sheet').waitFor({ state: 'detached' })

      await page.getByRole('button', { name: 'Ny opgave', exact: true }).click()
      await menu.waitFor()
      expect(await focused()).toContain('Grundlag')
      await keys.run().press('Escape')
      await keys.type('nfs Interview')

      await keys.run().click(page.locator('.phase-add').first())
      await keys.click(page.getByRole('button', { name: 'Luk opret-menu' }))
      await keys.type('Monter vinduer')
    } finally {
      await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 })
    }
    await settle(page)
    expect(await added()).toEqual([['ph-b', 'Monter vinduer']])
    expect(await view()).toBe(zoom)
    await expect.poll(() => menu.count()).toBe(0)
  })
})
