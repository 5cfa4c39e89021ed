import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { today } from '../../interface/model/dates'
import type { Workspace } from '../../interface/model/schema'
import { variedWorkspace } from '../harness/pages/dashboard-fixtures'
import { captureDownload, fakeDesktopHost, hostCalls, settleHostCall, storeWorkspace, storedText, workspaceKey } from './app-fixtures'
import { openApp, useBrowser } from './support/browser'
import { recordToasts } from './support/toasts'

// The dashboard in the built interface, in a plain browser and with the stand-in desktop host.
const browser = useBrowser({ context: { viewport: { width: 1440, height: 900 } } })

function workspace(userName = ''): Workspace {
  const seeded = variedWorkspace(today())
  seeded.settings.userName = userName
  seeded.settings.animations = false
  return seeded
}

const card = (page: Page, name: string) => page.locator('.project-card', { has: page.locator('.project-title', { hasText: name }) })
const greeting = (page: Page) => page.locator('.dashboard-heading h1').textContent()
const cardNames = (page: Page) => page.locator('.project-card .project-title').allTextContents()

// Wheel steps upwards at the top of the page, in one go, so they read as one pull past the threshold.
async function pull(page: Page) {
  await page.locator('.dashboard').waitFor()
  await page.evaluate(() => {
    const section = document.querySelector('.dashboard-refresh')!
    for (let i = 0; i < 4; i += 1) section.dispatchEvent(new WheelEvent('wheel', { deltaY: -40, bubbles: true, cancelable: true }))
  })
}

const hostStored = (page: Page) => page.evaluate(() => (window as unknown as { __fakeHost: { stored: string } }).__fakeHost.stored)
const setHostStored = (page: Page, text: string) =>
  page.evaluate((value) => ((window as unknown as { __fakeHost: { stored: string } }).__fakeHost.stored = value), text)

describe('greeting and card menu', () => {
  test.each([
    ['', 'Plads til den næste idé.'],
    ['Maja', 'Hej, Maja.'],
  ])('the name %j greets with %j', async (name, expected) => {
    const page = await browser.sharedPage()
    await storeWorkspace(page, workspace(name))
    await openApp(page)
    await page.locator('.dashboard-heading h1').waitFor()
    expect(await greeting(page)).toBe(expected)
  })

  test('a right-click on a card opens its own menu, whose "Gem som…" downloads the project file', async () => {
    const page = await browser.sharedPage()
    const seeded = workspace()
    await storeWorkspace(page, seeded)
    await openApp(page)
    await card(page, 'Skoleprojekt').locator('.project-footer').click({ button: 'right' })
    const menu = page.getByRole('menu', { name: 'Context menu' })
    await menu.waitFor()
    expect(await page.getByRole('menu', { name: 'Appmenu' }).isVisible()).toBe(false)
    expect(await menu.getByRole('menuitem').allTextContents()).toEqual(['Gem som…', 'Redigér projekt', 'Duplikér'])

    const toasts = await recordToasts(page)
    const { name, text } = await captureDownload(page, () => menu.getByRole('menuitem', { name: 'Gem som…' }).click())
    const project = (JSON.parse((await storedText(page))!) as Workspace).projects.find((entry) => entry.id === 'p-school')
    expect(name).toBe('Skoleprojekt.vestrand-projekt')
    expect(text).toBe(JSON.stringify({ schemaVersion: 1, format: 'vestrand-project', project }, null, 2))
    await expect.poll(toasts).toEqual(['Projekt gemt som fil'])
  })

  test('in the desktop host a cancelled save dialog shows nothing, a failing one its own text', async () => {
    const page = await browser.newPage()
    await fakeDesktopHost(page, { stored: JSON.stringify(workspace()), held: ['dialog_save'] })
    await openApp(page)
    const saveAs = async () => {
      await card(page, 'Skoleprojekt').getByRole('button', { name: 'Projektmenu' }).click()
      await page.getByRole('menuitem', { name: 'Gem som…' }).click()
    }
    await saveAs()
    // The stand-in answers no path: the user cancelled.
    await settleHostCall(page, 'dialog_save')
    await saveAs()
    expect(await page.locator('.toast').count()).toBe(0)
    const toasts = await recordToasts(page)
    await settleHostCall(page, 'dialog_save', 'Dialogen kunne ikke åbnes')
    await expect.poll(toasts).toEqual(['Dialogen kunne ikke åbnes'])
    expect(await hostCalls(page, 'file_write')).toEqual([])
    expect((await hostCalls(page, 'dialog_save')).map((call) => call.args.defaultPath)).toEqual([
      'Skoleprojekt.vestrand-projekt',
      'Skoleprojekt.vestrand-projekt',
    ])
  })
})

describe('refresh', () => {
  test('with the stored workspace removed the pull brings the intro of the default workspace and writes nothing', async () => {
    const page = await browser.sharedPage()
    await storeWorkspace(page, workspace())
    await openApp(page)
    await page.locator('.project-card').first().waitFor()
    await page.evaluate((key) => localStorage.removeItem(key), workspaceKey)
    await pull(page)
    await page.locator('[data-placeholder=intro], .intro-screen').first().waitFor()
    expect(await storedText(page)).toBeNull()
  })

  test('a project opened, and a favourite toggled, while the stored workspace loads both survive', async () => {
    const page = await browser.newPage()
    await fakeDesktopHost(page, { stored: JSON.stringify(workspace()), held: ['load_workspace'] })
    await openApp(page)
    await settleHostCall(page, 'load_workspace')
    await page.locator('.project-card').first().waitFor()
    expect((await cardNames(page))[0]).toBe('Skoleprojekt')

    // The load answers what was stored when it was asked for, as the host's synchronous command does.
    let loads = 1
    const whileLoading = async (edit: () => Promise<void>) => {
      await pull(page)
      await expect.poll(async () => (await hostCalls(page, 'load_workspace')).length).toBeGreaterThan(loads)
      loads += 1
      const before = await hostStored(page)
      await edit()
      await expect.poll(() => hostStored(page)).not.toBe(before)
      await setHostStored(page, before)
      const toasts = await recordToasts(page)
      await settleHostCall(page, 'load_workspace')
      await expect.poll(toasts).toEqual(['Projekterne er opdateret'])
    }

    await whileLoading(async () => {
      await card(page, 'Næste milepæl').locator('.project-open').click()
      await page.locator('.project-view').waitFor()
    })
    await page.getByRole('button', { name: 'Projekter', exact: true }).first().click()
    await expect.poll(async () => (await cardNames(page))[0]).toBe('Næste milepæl')

    await page.locator('.toast').waitFor({ state: 'detached' })
    const star = card(page, 'Tom idé').locator('.project-card-menu button').first()
    await whileLoading(() => star.click())
    expect(await star.getAttribute('aria-pressed')).toBe('true')
    expect((await cardNames(page))[0]).toBe('Næste milepæl')
  })
})
