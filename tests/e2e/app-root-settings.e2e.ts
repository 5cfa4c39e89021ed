import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { taskPalettes } from '../../interface/model/colors'
import { openApp, useBrowser } from './support/browser'
import { fakeDesktopHost, hostCalls, seedStorage, settleHostCall, waitForWorkspace, workspaceFixture } from './app-fixtures'

const browser = useBrowser()

const isDark = (page: Page) => page.evaluate(() => document.documentElement.classList.contains('dark'))

const rootState = (page: Page) =>
  page.evaluate(() => {
    const root = document.documentElement
    const variables: Record<string, string> = {}
    for (const key of ['sage', 'yellow', 'blue', 'pink', 'violet']) {
      variables[`--task-${key}`] = root.style.getPropertyValue(`--task-${key}`)
      variables[`--task-dark-${key}`] = root.style.getPropertyValue(`--task-dark-${key}`)
    }
    return {
      palette: root.dataset.taskPalette,
      scale: root.style.getPropertyValue('--ui-scale'),
      zoom: getComputedStyle(root).zoom,
      noMotion: root.classList.contains('no-motion'),
      dark: root.classList.contains('dark'),
      variables,
    }
  })

describe('theme on the root element', { timeout: 120_000 }, () => {
  test('"system" follows the emulated colour scheme live', async () => {
    const page = await browser.newPage()
    await page.emulateMedia({ colorScheme: 'light' })
    await seedStorage(page, workspaceFixture({ onboarded: true, theme: 'system' }))
    await openApp(page)
    await waitForWorkspace(page)
    expect(await isDark(page)).toBe(false)
    await page.emulateMedia({ colorScheme: 'dark' })
    await expect.poll(() => isDark(page)).toBe(true)
    await page.waitForSelector('.app-shell')
    expect(await page.$eval('.app-shell', (shell) => getComputedStyle(shell).backgroundColor)).toBe('rgb(12, 12, 13)')
    await page.emulateMedia({ colorScheme: 'light' })
    await expect.poll(() => isDark(page)).toBe(false)
  })

  test.each([
    { theme: 'light' as const, system: 'dark' as const, dark: false },
    { theme: 'dark' as const, system: 'light' as const, dark: true },
  ])('"$theme" ignores a $system system', async ({ theme, system, dark }) => {
    const page = await browser.newPage()
    await page.emulateMedia({ colorScheme: system })
    await seedStorage(page, workspaceFixture({ onboarded: true, theme }))
    await openApp(page)
    await page.waitForSelector('.app-shell')
    expect(await isDark(page)).toBe(dark)
  })
})

describe('palette, motion and scale on the root element', { timeout: 120_000 }, () => {
  test('the task palette, the animations switch and the interface scale reach the root in a browser', async () => {
    const page = await browser.newPage()
    await seedStorage(page, workspaceFixture({ onboarded: true, taskPalette: 'vivid', animations: false, uiScale: 1.25 }))
    await openApp(page)
    await waitForWorkspace(page)
    const state = await rootState(page)
    expect(state.palette).toBe('vivid')
    const expected: Record<string, string> = {}
    for (const [key, colour] of Object.entries(taskPalettes.vivid.light)) expected[`--task-${key}`] = colour
    for (const [key, colour] of Object.entries(taskPalettes.vivid.dark)) expected[`--task-dark-${key}`] = colour
    expect(state.variables).toEqual(expected)
    expect(state.noMotion).toBe(true)
    expect(state.scale).toBe('1.25')
    expect(state.zoom).toBe('1.25')
    await page.waitForSelector('.app-shell')
    await page.screenshot({ path: 'shots/app-scaled-vivid.png' })
  })

  test('in the desktop host nothing reaches the root before the workspace, and the scale goes to the web view', async () => {
    const page = await browser.newPage()
    await page.emulateMedia({ colorScheme: 'dark' })
    const stored = JSON.stringify(workspaceFixture({ onboarded: true, uiScale: 1.5, theme: 'system' }))
    await fakeDesktopHost(page, { stored, held: ['load_workspace'] })
    await openApp(page)
    await page.waitForSelector('.startup')
    await expect.poll(() => hostCalls(page, 'load_workspace')).toHaveLength(1)
    const before = await rootState(page)
    expect(before).toMatchObject({ palette: undefined, scale: '1', dark: false, noMotion: false })
    expect(Object.values(before.variables).every((value) => value === '')).toBe(true)

    await settleHostCall(page, 'load_workspace')
    await waitForWorkspace(page)
    await expect.poll(async () => (await hostCalls(page, 'webview_set_zoom')).map((call) => call.args.factor)).toEqual([1, 1.5])
    const after = await rootState(page)
    expect(after).toMatchObject({ palette: 'balanced', scale: '1', zoom: '1', dark: true })
  })
})
