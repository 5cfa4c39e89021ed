import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openApp, quiet, useBrowser } from './support/browser'
import { stopClock } from './support/clock'
import { fakeDesktopHost, hostCalls, type FakeHostOptions, settleHostCall, storeWorkspace, storedText, workspaceFixture } from './app-fixtures'
import type { Settings, Workspace } from '../../interface/model/schema'

const browser = useBrowser()

async function openShell(page: Page, settings: Partial<Settings> = {}, desktop?: Omit<FakeHostOptions, 'stored'>) {
  const workspace = workspaceFixture({ onboarded: true, animations: false, ...settings })
  if (desktop) await fakeDesktopHost(page, { stored: JSON.stringify(workspace), ...desktop })
  else await storeWorkspace(page, workspace)
  await openApp(page)
  await page.waitForSelector('.app-shell .main-area')
}

/** The stored settings, from local storage or from the stand-in host. */
function storedSettings(page: Page): Promise<Settings> {
  return page.evaluate(() => {
    const host = (window as unknown as { __fakeHost?: { stored: string } }).__fakeHost
    const text = host ? host.stored : localStorage.getItem('vestrand-workspace')
    return (JSON.parse(text!) as Workspace).settings
  })
}

async function waitForSetting<K extends keyof Settings>(page: Page, key: K, value: Settings[K]) {
  await page.waitForFunction(
    ({ key, value }) => {
      const host = (window as unknown as { __fakeHost?: { stored: string } }).__fakeHost
      const text = host ? host.stored : localStorage.getItem('vestrand-workspace')
      return JSON.stringify(JSON.parse(text!).settings[key]) === JSON.stringify(value)
    },
    { key, value },
  )
}

/** Opens the application menu on an empty spot of the main area. */
async function openAppMenu(page: Page) {
  const box = (await page.locator('.main-area').boundingBox())!
  await page.mouse.click(box.x + box.width - 30, box.y + box.height - 30, { button: 'right' })
  await page.locator('[aria-label=Appmenu]').waitFor()
}

async function openSettings(page: Page) {
  await openAppMenu(page)
  await page.locator('[role=menuitem]:has-text("Indstillinger")').click()
  await page.waitForSelector('[role=dialog] .dialog-form')
}

async function closeDialog(page: Page) {
  await page.keyboard.press('Escape')
  await page.waitForFunction(() => document.querySelector('[role=dialog]') === null)
}

async function choose(page: Page, label: string, option: string) {
  await page.click(`[role=dialog] [aria-label="${label}"]`)
  await page.click(`[role=option]:has-text("${option}")`)
  // The closing list hands the focus back to its button a moment later; a key or fill before that goes astray.
  await page.waitForFunction(() => document.querySelector('[role=listbox]') === null && document.activeElement?.getAttribute('role') === 'combobox')
}

async function undoEnabled(page: Page): Promise<boolean> {
  await openAppMenu(page)
  const disabled = await page.locator('[role=menuitem]:has-text("Fortryd")').evaluate((item) => (item as HTMLButtonElement).disabled)
  await page.keyboard.press('Escape')
  return !disabled
}

const topBar = (page: Page) => page.locator('.topbar')

describe('settings dialog', { timeout: 120_000 }, () => {
  test('every control writes its setting at once, with no undo entry, and marks the workspace unsaved', async () => {
    const page = await browser.sharedPage()
    await openShell(page)
    await expect.poll(() => topBar(page).textContent()).not.toContain('Ikke gemt')
    await openSettings(page)

    await page.fill('[aria-label="Dit navn"]', '  Ada ')
    await waitForSetting(page, 'userName', '  Ada ')

    const swatch = () => page.locator('.task-palette-preview .sage').evaluate((el) => getComputedStyle(el).backgroundColor)
    const balanced = await swatch()
    await choose(page, 'Opgavepalette', 'Pastel · Bløde farver')
    await waitForSetting(page, 'taskPalette', 'pastel')
    await expect.poll(swatch).not.toBe(balanced)
    expect(await swatch()).toBe(
      await page.evaluate(() => {
        const probe = document.createElement('i')
        probe.style.background = getComputedStyle(document.documentElement).getPropertyValue('--task-sage')
        document.body.append(probe)
        const colour = getComputedStyle(probe).backgroundColor
        probe.remove()
        return colour
      }),
    )

    const table: [string, string, keyof Settings, unknown][] = [
      ['Ugestart', 'Søndag', 'firstDay', 'sunday'],
      ['Datoformat', 'Britisk', 'dateFormat', 'en-GB'],
      ['PNG-kvalitet', '4×', 'pngScale', 4],
      ['PDF-format', 'A2', 'pdfSize', 'a2'],
      ['Appens størrelse', '115%', 'uiScale', 1.15],
    ]
    for (const [label, option, key, value] of table) {
      await choose(page, label, option)
      await waitForSetting(page, key, value as never)
    }

    await page.click('[role=dialog] .switch-row [role=switch]')
    await waitForSetting(page, 'animations', true)

    await closeDialog(page)
    await expect.poll(() => topBar(page).textContent()).toContain('Ikke gemt')
    expect(await undoEnabled(page)).toBe(false)
  })

  test('typing a name touches the field, the greeting beneath and the save status, nothing else, never the last two in one frame', async () => {
    // Frames, the saves, the greeting's wait and the status's 600 ms run on the page's clock, stopped while the name is
    // typed: frames then come at their pace whatever the machine does, and the counts always tell.
    const page = await browser.newPage()
    await page.clock.install()
    await openShell(page)
    await openSettings(page)
    await page.click('[aria-label="Dit navn"]')
    await quiet(page)
    await stopClock(page)
    // Every element whose text, children or attributes change while the name is typed, outside those three (the
    // save status includes the top bar's "Gem", which turns prominent once something is unsaved).
    await page.evaluate(() => {
      const strays: string[] = ((window as unknown as { __strays: string[] }).__strays = [])
      // Frames in which the greeting, and in which the save status, changed: WebKit lays the two out as one whole page.
      const frames: Record<string, number[]> = { greeting: [], status: [] }
      ;(window as unknown as { __frames: Record<string, number[]> }).__frames = frames
      let frame = 0
      const count = () => requestAnimationFrame(() => (frame++, count()))
      count()
      new MutationObserver((records) => {
        for (const record of records) {
          const node = record.target
          const element = node instanceof Element ? node : node.parentElement!
          if (element.closest('.dashboard-heading h1')) frames.greeting.push(frame)
          if (element.closest('.save-status')) frames.status.push(frame)
          if (element.closest('input[aria-label="Dit navn"], .dashboard-heading h1, .save-status')) continue
          if (element.closest('.topbar button')?.textContent?.trim() === 'Gem') continue
          strays.push(`${record.type} ${record.attributeName ?? ''} ${element.outerHTML.slice(0, 120)}`)
        }
      }).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true })
    })
    // A key every 30 ms, then time for the saves, the greeting and the status to follow.
    for (const key of 'Ada') {
      await page.keyboard.type(key)
      await page.clock.runFor(30)
    }
    await page.clock.runFor(1000)
    await waitForSetting(page, 'userName', 'Ada')
    await expect.poll(() => page.locator('.dashboard-heading h1').textContent()).toBe('Hej, Ada.')
    await expect.poll(() => topBar(page).textContent()).not.toContain('Gemmer')
    expect(await page.evaluate(() => (window as unknown as { __strays: string[] }).__strays)).toEqual([])
    const frames = await page.evaluate(() => (window as unknown as { __frames: Record<string, number[]> }).__frames)
    expect(frames.greeting.length).toBeGreaterThan(0)
    expect(frames.greeting.filter((frame) => frames.status.includes(frame))).toEqual([])
    await closeDialog(page)
  })

  test('choosing what is already chosen writes nothing and marks nothing', async () => {
    const page = await browser.sharedPage()
    await openShell(page)
    await expect.poll(() => topBar(page).textContent()).toContain('Gemt lokalt')
    const before = await storedText(page)
    await openSettings(page)
    await choose(page, 'Opgavepalette', 'Balanceret · Tydelige farver')
    await choose(page, 'Ugestart', 'Mandag')
    await page.click('.spectrum-header')
    await page.click('[aria-label="Tema System"]')
    await page.waitForFunction(() => document.querySelector('.spectrum-options') === null)
    await closeDialog(page)
    expect(await storedText(page)).toBe(before)
    expect(await topBar(page).textContent()).toContain('Gemt lokalt')
  })

  test('number fields commit their clamped value on blur, Enter, a step and closing', async () => {
    const page = await browser.sharedPage()
    await openShell(page)
    await openSettings(page)
    const zoom = page.getByLabel('Standardzoom på boardet')
    const retention = page.getByLabel('Behold antal backups')

    // A draft is typed key by key, as a person types it.
    const type = async (field: typeof zoom, text: string) => {
      await field.click()
      await field.press('Control+A')
      await field.press('Backspace')
      if (text !== '') await field.pressSequentially(text)
    }
    const rows: [string, typeof zoom, string, 'blur' | 'Enter', keyof Settings, number, string][] = [
      ['empty zoom', zoom, '', 'blur', 'defaultZoom', 0.1, '10'],
      ['zoom below the minimum', zoom, '5', 'Enter', 'defaultZoom', 0.1, '10'],
      ['zoom above the maximum', zoom, '250', 'blur', 'defaultZoom', 2, '200'],
      ['zoom 150, typeable only as a draft', zoom, '150', 'Enter', 'defaultZoom', 1.5, '150'],
      ['empty retention', retention, '', 'Enter', 'backupRetention', 2, '2'],
      ['negative retention', retention, '-3', 'blur', 'backupRetention', 2, '2'],
      ['retention above the maximum', retention, '150', 'Enter', 'backupRetention', 100, '100'],
      ['retention 10, typeable only as a draft', retention, '10', 'blur', 'backupRetention', 10, '10'],
    ]
    for (const [what, field, text, commit, key, stored, shown] of rows) {
      await type(field, text)
      // Nothing is written while the draft is held.
      if (text === '10') expect((await storedSettings(page)).backupRetention, what).toBe(100)
      if (commit === 'Enter') await field.press('Enter')
      else await page.click('[role=dialog] [data-slot=dialog-title]')
      await waitForSetting(page, key, stored as never)
      expect(await field.inputValue(), what).toBe(shown)
    }

    // A fraction is refused with the toast; the stored value shows again.
    await type(retention, '2.5')
    await retention.press('Enter')
    await page.waitForSelector('.toast:has-text("Ændring afvist: ")')
    expect(await retention.inputValue()).toBe('10')
    expect((await storedSettings(page)).backupRetention).toBe(10)

    // An arrow-key step commits at once, with the focus still in the field.
    await retention.press('ArrowUp')
    await waitForSetting(page, 'backupRetention', 11)

    // A draft still held when the dialog closes is committed.
    await type(retention, '33')
    await closeDialog(page)
    await waitForSetting(page, 'backupRetention', 33)
  })

  test('the working week appends a new day unsorted and keeps its last day', async () => {
    const page = await browser.sharedPage()
    await openShell(page)
    await openSettings(page)
    const day = (name: string) => page.locator(`.workdays button:has-text("${name}")`)
    expect(await page.locator('.workdays button').allTextContents()).toEqual(['Søn', 'Man', 'Tir', 'Ons', 'Tor', 'Fre', 'Lør'])
    expect(await day('Man').getAttribute('data-variant')).toBe('default')
    expect(await day('Søn').getAttribute('data-variant')).toBe('outline')

    await day('Søn').click()
    await waitForSetting(page, 'workweek', [1, 2, 3, 4, 5, 0])
    for (const name of ['Man', 'Tir', 'Ons', 'Tor', 'Fre']) await day(name).click()
    await waitForSetting(page, 'workweek', [0])
    // The last day stays on; the next press shows that nothing was written.
    await day('Søn').click()
    await day('Lør').click()
    await waitForSetting(page, 'workweek', [0, 6])
  })

  test('the backup folder: disabled in a browser, the host\'s default shown and picked through it even after closing', async () => {
    const inBrowser = await browser.sharedPage()
    await openShell(inBrowser)
    await openSettings(inBrowser)
    expect(await inBrowser.locator('.quick-row button').isDisabled()).toBe(true)
    expect(await inBrowser.getByLabel('Backupmappe', { exact: true }).inputValue()).toBe('Standard · AppData / Vestrand / backups')

    const page = await browser.newPage()
    const folder = '/home/ada/Mine backups/ æøå '
    await openShell(page, {}, { pickedFolder: null, held: ['dialog_pick_folder'], start: { backupFolder: '/home/ada/.local/share/dk.vestrand.app/backups' } })
    await openSettings(page)
    const button = page.locator('.quick-row button')
    expect(await button.isDisabled()).toBe(false)
    expect(await page.getByLabel('Backupmappe', { exact: true }).inputValue()).toBe('Standard · /home/ada/.local/share/dk.vestrand.app/backups')

    // A cancel writes nothing.
    await button.click()
    await settleHostCall(page, 'dialog_pick_folder')
    await page.getByLabel('Dit navn').fill('x')
    await waitForSetting(page, 'userName', 'x')
    expect((await storedSettings(page)).backupDirectory).toBe('')

    // The answer arrives after the dialog has closed and is stored unchanged.
    await button.click()
    await closeDialog(page)
    await page.evaluate((path) => {
      ;(window as unknown as { __fakeHost: { pickedFolder: string } }).__fakeHost.pickedFolder = path
    }, folder)
    await settleHostCall(page, 'dialog_pick_folder')
    await waitForSetting(page, 'backupDirectory', folder)
    expect((await hostCalls(page, 'dialog_pick_folder')).length).toBe(2)
    await openSettings(page)
    expect(await page.getByLabel('Backupmappe', { exact: true }).inputValue()).toBe(folder)
  })

  test('"Se introduktionen igen" closes the dialog and shows the intro; finishing it returns to the shell', async () => {
    const page = await browser.sharedPage()
    await openShell(page)
    await openSettings(page)
    await page.click('text=Se introduktionen igen')
    await page.waitForSelector('.intro-screen')
    await waitForSetting(page, 'onboarded', false)
    await page.click('.intro-skip')
    await page.click('.intro-profile .intro-skip')
    await page.waitForSelector('.app-shell')
    await waitForSetting(page, 'onboarded', true)
    expect(await page.locator('[role=dialog]').count()).toBe(0)
  })

  test('theme chooser: "Dark" darkens the root at once and stays after Ctrl+Z; "System" follows the system', async () => {
    const page = await browser.sharedPage()
    await openShell(page, { theme: 'light' })
    await openSettings(page)
    const root = () => page.evaluate(() => document.documentElement.classList.contains('dark'))
    const line = page.locator('.spectrum-header small')
    expect(await line.textContent()).toBe('Light valgt')
    expect(await page.locator('.spectrum-swatches i').count()).toBe(3)

    await page.click('.spectrum-header')
    expect(await page.getAttribute('.spectrum-header', 'aria-expanded')).toBe('true')
    expect(await page.locator('.spectrum-options button').evaluateAll((rows) => rows.map((row) => [row.getAttribute('aria-label'), row.getAttribute('aria-checked')]))).toEqual([
      ['Tema Light', 'true'],
      ['Tema Dark', 'false'],
      ['Tema System', 'false'],
    ])
    await page.click('[aria-label="Tema Dark"]')
    await page.waitForFunction(() => document.documentElement.classList.contains('dark'))
    await expect.poll(() => line.textContent()).toBe('Dark valgt')
    await page.waitForFunction(() => document.querySelector('.spectrum-options') === null)
    await waitForSetting(page, 'theme', 'dark')

    await closeDialog(page)
    await page.keyboard.press('Control+z')
    expect(await root()).toBe(true)
    expect((await storedSettings(page)).theme).toBe('dark')

    // By keyboard: the choice closes the panel and the focus is back on its header, not lost to the dialog.
    await openSettings(page)
    await page.focus('.spectrum-header')
    await page.keyboard.press('Enter')
    await page.locator('[aria-label="Tema System"]').waitFor()
    // The rows are one radio group: Tab reaches the chosen one, an arrow the next.
    await page.keyboard.press('Tab')
    await page.keyboard.press('ArrowDown')
    expect(await page.evaluate(() => document.activeElement?.getAttribute('aria-label'))).toBe('Tema System')
    await page.keyboard.press('Enter')
    await expect.poll(() => line.textContent()).toBe('System valgt')
    expect(await page.evaluate(() => document.activeElement?.classList.contains('spectrum-header'))).toBe(true)
    await page.emulateMedia({ colorScheme: 'light' })
    await page.waitForFunction(() => !document.documentElement.classList.contains('dark'))
    await page.emulateMedia({ colorScheme: 'dark' })
    await page.waitForFunction(() => document.documentElement.classList.contains('dark'))
  })
})
