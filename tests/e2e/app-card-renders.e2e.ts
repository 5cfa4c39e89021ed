import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, useBrowser } from './support/browser'
import { settle } from './support/board'
import { recordToasts } from './support/toasts'

const browser = useBrowser({ context: { viewport: { width: 1600, height: 1000 } } })

// Renders counted in one of the harness's records since the last call; the count starts again from zero.
const take = (page: Page, record: 'cardRenders' | 'shellRenders' | 'frameRenders') =>
  page.evaluate((name) => {
    const renders = window.appHarness[name]
    window.appHarness[name] = {}
    return renders
  }, record)

// Cards by task id; the project header and the view tabs by name; the task panel's sheet and the palette by name.
const takeRenders = (page: Page) => take(page, 'cardRenders')
const takeShellRenders = (page: Page) => take(page, 'shellRenders')
const takeFrameRenders = (page: Page) => take(page, 'frameRenders')

// The fixture's board in the shell, wide enough and zoomed out enough that all six cards are drawn; renders counted from here.
async function openBoard(): Promise<Page> {
  const page = await browser.sharedPage()
  await openHarness(page, 'app-shell', { motion: 'off', query: { zoom: '0.4' } })
  await page.getByRole('button', { name: 'Harness-projekt' }).click()
  await page.locator('.react-flow__node-task').nth(5).waitFor()
  await settle(page)
  await takeRenders(page)
  return page
}

const liveX = (page: Page) => page.locator('.react-flow__viewport').evaluate((el) => new DOMMatrix(getComputedStyle(el).transform).m41)

describe('card renders in the shell', { timeout: 120_000 }, () => {
  test('a toast, a save status or a selection re-renders only the cards whose own data changed', async () => {
    const page = await openBoard()
    await settle(page)
    expect(await takeRenders(page)).toEqual({})

    const toasts = await recordToasts(page)
    await page.evaluate(() => window.appHarness.store.getState().notify('Hej'))
    await expect.poll(toasts).toEqual(['Hej'])
    await settle(page)
    expect(await takeRenders(page)).toEqual({})

    // A failed save shows the top bar's retry; the retry's own save clears it again.
    await page.evaluate(() => window.appHarness.store.setState({ saveStatus: 'error', error: 'disken er fuld' }))
    const retry = page.getByRole('button', { name: 'Gemning fejlede · prøv igen' })
    await retry.click()
    await retry.waitFor({ state: 'detached' })
    await settle(page)
    expect(await page.evaluate(() => window.appHarness.store.getState().saveStatus)).toBe('saved')
    expect(await takeRenders(page)).toEqual({})

    await page.evaluate(() => window.appHarness.store.getState().select(['t3']))
    await page.locator('.react-flow__node.selected[data-id=t3]').waitFor()
    await settle(page)
    expect(Object.keys(await takeRenders(page))).toEqual(['t3'])

    // A click selects another card through the canvas: the card that lost the selection and the one that gained it.
    await page.locator('.react-flow__node[data-id=t5] .note-bottom').click()
    await page.locator('.react-flow__node.selected[data-id=t5]').waitFor()
    await settle(page)
    expect(Object.keys(await takeRenders(page)).sort()).toEqual(['t3', 't5'])

    // An edit of one task, with its tracked save, draws that card alone.
    await page.evaluate(() => window.appHarness.store.getState().editTask('t2', { title: 'Nyt navn' }))
    await page.locator('.react-flow__node[data-id=t2]', { hasText: 'Nyt navn' }).waitFor()
    await page.waitForFunction(() => window.appHarness.store.getState().saveStatus === 'saved')
    await settle(page)
    expect(Object.keys(await takeRenders(page))).toEqual(['t2'])

    // A further edit of a task changes nothing the project header or the view tabs show: neither renders again.
    await takeShellRenders(page)
    await page.evaluate(() => window.appHarness.store.getState().editTask('t2', { title: 'Andet navn' }))
    await page.locator('.react-flow__node[data-id=t2]', { hasText: 'Andet navn' }).waitFor()
    await page.waitForFunction(() => window.appHarness.store.getState().saveStatus === 'saved')
    await settle(page)
    expect(Object.keys(await takeRenders(page))).toEqual(['t2'])
    expect(await takeShellRenders(page)).toEqual({})

    // Undone, the header renders once, for its redo button that can now be pressed; the tabs do not.
    await page.evaluate(() => window.appHarness.store.getState().undo())
    await page.locator('.react-flow__node[data-id=t2]', { hasText: 'Nyt navn' }).waitFor()
    await settle(page)
    expect(await takeShellRenders(page)).toEqual({ ProjectHeader: 1 })
  })
  test.each([
    ['description', 'Hvad skal der ske?', 'description'],
    ['tags', 'Adskil med komma', 'tags'],
  ] as const)("keys typed in the task panel's %s draw no card, no part of the shell and not the panel's sheet", async (_, placeholder, field) => {
    const page = await openBoard()
    await page.evaluate(() => window.appHarness.store.getState().openTask('t2'))
    await page.getByPlaceholder(placeholder).click()
    // The first key makes undo possible, which the header shows; the keys after it change nothing outside the field.
    await page.keyboard.type('a')
    await page.waitForFunction(() => window.appHarness.store.getState().saveStatus === 'saved')
    await settle(page)
    await takeRenders(page)
    await takeShellRenders(page)
    await takeFrameRenders(page)

    await page.keyboard.type('bcd')
    await page.waitForFunction((field) => {
      const state = window.appHarness.store.getState()
      const value = state.currentProject()?.tasks.find((task) => task.id === 't2')?.[field]
      return String(value).endsWith('abcd') && state.saveStatus === 'saved'
    }, field)
    await settle(page)
    expect(await takeRenders(page)).toEqual({})
    expect(await takeShellRenders(page)).toEqual({})
    expect(await takeFrameRenders(page)).toEqual({})
    await page.keyboard.press('Escape')
    if (field !== 'tags') return
    // Not drawn behind the panel, the typed tag is still offered by the filter menu, and filtering by it shows its card.
    await page.getByRole('button', { name: 'Filter' }).click()
    await page.locator('[aria-label="Filtrér tag"]').click()
    await page.getByRole('option', { name: 'abcd', exact: true }).click()
    await expect.poll(() => page.locator('.react-flow__node-task').evaluateAll((nodes) => nodes.map((node) => node.getAttribute('data-id')))).toEqual(['t2'])
    await page.evaluate(() => window.appHarness.store.getState().clearFilter())
    await page.keyboard.press('Escape')
  })
  test('a pan and the save of its viewport draw no card again', async () => {
    const page = await openBoard()
    const pane = (await page.locator('.react-flow__pane').boundingBox())!
    await page.mouse.move(pane.x + pane.width / 2, pane.y + pane.height / 2)
    const before = await liveX(page)
    for (let step = 0; step < 8; step++) {
      await page.mouse.wheel(40, 0)
      await settle(page)
    }
    await page.waitForFunction((x) => {
      const saved = window.appHarness.store.getState().currentProject()?.board.viewport
      return saved !== undefined && saved.x < x
    }, before)
    await settle(page)
    expect(await liveX(page)).toBeLessThan(before)
    expect(await page.locator('.react-flow__node-task').count()).toBe(6)
    expect(await takeRenders(page)).toEqual({})
  })
})
