import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { taskPalettes } from '../../interface/model/colors'
import { openApp, useBrowser } from './support/browser'
import { fakeDesktopHost, hostCalls, settleHostCall, storeWorkspace, waitForWorkspace, workspaceFixture } from './app-fixtures'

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
    const page = await browser.sharedPage()
    await page.emulateMedia({ colorScheme: 'light' })
    await storeWorkspace(page, workspaceFixture({ onboarded: true, theme: 'system' }))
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
    const page = await browser.sharedPage()
    await page.emulateMedia({ colorScheme: system })
    await storeWorkspace(page, workspaceFixture({ onboarded: true, theme }))
    await openApp(page)
    await page.waitForSelector('.app-shell')
    expect(await isDark(page)).toBe(dark)
  })
})

describe('palette, motion and scale on the root element', { timeout: 120_000 }, () => {
  test('the task palette, the animations switch and the interface scale reach the root in a browser', async () => {
    const page = await browser.sharedPage()
    await storeWorkspace(page, workspaceFixture({ onboarded: true, taskPalette: 'vivid', animations: false, uiScale: 1.25 }))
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

type Box = { left: number; top: number; right: number; bottom: number }
const boxOf = (page: Page, selector: string): Promise<Box> =>
  page.locator(selector).last().evaluate((element) => {
    const { left, top, right, bottom } = element.getBoundingClientRect()
    return { left, top, right, bottom }
  })

/** What keeps a floating panel from opening at its trigger: off the window, or more than 12 px from the trigger. */
async function placeFaults(page: Page, name: string, trigger: string, panel: string): Promise<string[]> {
  const [at, shown, size] = await Promise.all([boxOf(page, trigger), boxOf(page, panel), page.evaluate(() => [innerWidth, innerHeight])])
  const faults: string[] = []
  if (shown.left < 0 || shown.top < 0 || shown.right > size[0] || shown.bottom > size[1]) faults.push(`${name}: outside the window`)
  const gapX = Math.max(0, shown.left - at.right, at.left - shown.right)
  const gapY = Math.max(0, shown.top - at.bottom, at.top - shown.bottom)
  if (gapX > 12 || gapY > 12) faults.push(`${name}: ${Math.round(gapX)} × ${Math.round(gapY)} px from its trigger`)
  const aligned = [shown.left - at.left, shown.right - at.right, (shown.left + shown.right - at.left - at.right) / 2].some((gap) => Math.abs(gap) <= 2)
  if (!aligned && gapX === 0) faults.push(`${name}: not aligned with its trigger`)
  return faults
}

// A select's list opens with the chosen option's text over the value in its trigger.
const checkedText = '[data-slot=select-item][data-state=checked] > span:last-child'

describe('floating panels at another app size', { timeout: 120_000 }, () => {
  test('menus, popovers, selects and tooltips open at their triggers at 125 % and 75 %; the size select takes a mouse pick', async () => {
    const page = await browser.sharedPage()
    await storeWorkspace(page, workspaceFixture({ onboarded: true, animations: false, uiScale: 1.25 }))
    await openApp(page)
    await page.click('.project-open')
    await page.waitForSelector('.toolbar-tools')
    const faults: string[] = []
    for (const scale of ['1.25', '0.75']) {
      await page.click('[aria-label=Boardindstillinger]')
      faults.push(...(await placeFaults(page, `${scale} menu`, '[aria-label=Boardindstillinger]', '[data-slot=dropdown-menu-content]')))
      await page.keyboard.press('Escape')
      // The other kinds once; the shrunk size is the same placing in the other direction.
      if (scale === '1.25') {
        // An edit, so that the undo button below has a tooltip to show.
        await page.click('[aria-label=Boardindstillinger]')
        await page.locator('[data-slot=dropdown-menu-content]').getByText('Vis gitter', { exact: true }).click()
        await page.keyboard.press('Escape')
        await page.click('.toolbar-tools button:has-text("Filter")')
        faults.push(...(await placeFaults(page, `${scale} popover`, '.toolbar-tools button:has-text("Filter")', '.filter-menu')))
        await page.keyboard.press('Escape')
        await page.click('.resolution-select')
        faults.push(...(await placeFaults(page, `${scale} select`, '.resolution-select [data-slot=select-value]', checkedText)))
        await page.keyboard.press('Escape')
        await page.hover('[aria-label=Fortryd]')
        await page.waitForSelector('[data-slot=tooltip-content]')
        faults.push(...(await placeFaults(page, `${scale} tooltip`, '[aria-label=Fortryd]', '[data-slot=tooltip-content]')))
        await page.mouse.move(5, 700)
      }

      // The settings dialog's size select: its list opens over the trigger and the next size is picked with the mouse.
      await page.click('.sidebar button:has-text("Indstillinger")')
      await page.click('[aria-label="Appens størrelse"]')
      faults.push(...(await placeFaults(page, `${scale} size select`, '[aria-label="Appens størrelse"] [data-slot=select-value]', checkedText)))
      faults.push(...(await placeFaults(page, `${scale} size list`, '[aria-label="Appens størrelse"]', '[data-slot=select-content]')))
      if (scale === '1.25') await page.screenshot({ path: 'shots/size-select-125.png' })
      await page.locator('[role=option]', { hasText: scale === '1.25' ? '75% · Kompakt' : '100% · Standard' }).click()
      await page.waitForFunction((next) => document.documentElement.style.getPropertyValue('--ui-scale') === next, scale === '1.25' ? '0.75' : '1')
      await page.keyboard.press('Escape')
      await page.waitForFunction(() => document.querySelector('[role=dialog]') === null)
    }
    expect(faults).toEqual([])
  })
})
