import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openApp, useBrowser } from './support/browser'
import { storedWorkspace, storeWorkspace, waitForWorkspace, workspaceFixture, workspaceKey } from './app-fixtures'
import { stopClock } from './support/clock'

const browser = useBrowser()

// The store tries a failed save again after 1 s, then waits doubling up to 10 s; a save waits for the frame that shows
// its change, and the page's clock serves a frame every 16 ms.
const firstRetryDelay = 1000
const longestRetryDelay = 10_000
const frame = 16

type Gate = { refuseSaves: boolean; refused: number[] }

/** The app on a stored default workspace with its sample project open. */
async function openProject(page: Page) {
  const workspace = workspaceFixture({ onboarded: true, animations: false })
  const project = workspace.projects[0]
  await storeWorkspace(page, workspace)
  await openApp(page)
  await waitForWorkspace(page)
  await page.locator('.project-open', { hasText: project.name }).click()
  return project
}

/** Storage refuses the workspace's writes, as a full quota or a locked database does, until `acceptSaves`; it notes when, on the page's clock. */
async function refuseSaves(page: Page) {
  await page.evaluate((key) => {
    const setItem = Storage.prototype.setItem
    const gate = window as unknown as Gate
    gate.refuseSaves = true
    gate.refused = []
    Storage.prototype.setItem = function (this: Storage, name: string, value: string) {
      if (name === key && gate.refuseSaves) {
        gate.refused.push(performance.now())
        throw new DOMException('Lageret er fuldt', 'QuotaExceededError')
      }
      setItem.call(this, name, value)
    }
  }, workspaceKey)
}

const acceptSaves = (page: Page) => page.evaluate(() => void ((window as unknown as Gate).refuseSaves = false))
const refusedSaves = (page: Page) => page.evaluate(() => (window as unknown as Gate).refused)

/** The app on its own page, with a clock the test can stop so that the store's tries again come only when it says. */
async function timedProject() {
  const page = await browser.newPage()
  await page.clock.install()
  const project = await openProject(page)
  return { page, project }
}

/** Opens the panel of the board's `index`th card. */
async function openCard(page: Page, index: number) {
  const card = page.locator('.react-flow__node-task').nth(index)
  const taskId = await card.getAttribute('data-id')
  await card.locator('.note-bottom').click()
  const panel = page.locator('.task-sheet')
  await panel.waitFor()
  return { taskId, panel, header: panel.locator('[data-slot=sheet-description]') }
}

/**
 * A letter typed into the open panel's description, whose save storage refuses: the failure shows in the header. On a
 * stopped clock the save is let run the frame it waits for.
 */
async function failedEdit(page: Page, panel: ReturnType<Page['locator']>, stopped = false) {
  const description = panel.getByRole('textbox', { name: 'Beskrivelse' })
  await description.click()
  await page.keyboard.type('x')
  if (stopped) await page.clock.runFor(frame + 1)
  const retry = panel.getByRole('button', { name: 'Gemning fejlede · prøv igen' })
  await retry.waitFor()
  return { description, retry }
}

describe('a save that fails while the task panel is open', { timeout: 120_000 }, () => {
  test('shows in the panel’s header and is stored by itself once storage takes writes again', async () => {
    const { page, project } = await timedProject()
    const { taskId, panel, header } = await openCard(page, 0)
    await expect.poll(() => header.textContent()).toBe('OPGAVEDETALJER · GEMMES AUTOMATISK')

    await refuseSaves(page)
    await stopClock(page)
    const { description, retry } = await failedEdit(page, panel, true)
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
    await acceptSaves(page)
    // Tried again a second after the failure, however long the steps since took.
    await page.clock.runFor(firstRetryDelay + 2 * frame)
    await expect.poll(() => header.textContent()).toBe('OPGAVEDETALJER · GEMMES AUTOMATISK')
    const stored = await storedWorkspace(page)
    expect(stored?.projects.find((candidate) => candidate.id === project.id)?.tasks.find((task) => task.id === taskId)?.description).toBe(
      await description.inputValue(),
    )
    expect(await description.inputValue()).toMatch(/x$/)
    expect(await page.evaluate(() => !!document.activeElement?.closest('.task-sheet'))).toBe(true)
  })

  test('a panel opened while saving fails starts on "Afslut opgave", as with saves working: Space ticks the task, Shift+Tab reaches the failure', async () => {
    const page = await browser.sharedPage()
    await openProject(page)
    const first = await openCard(page, 0)
    await refuseSaves(page)
    await failedEdit(page, first.panel)
    await page.keyboard.press('Escape')
    await page.waitForFunction(() => document.querySelector('.task-sheet') === null)

    const { panel } = await openCard(page, 0)
    const done = panel.getByRole('checkbox', { name: 'Afslut opgave' })
    await expect.poll(() => done.evaluate((box) => box === document.activeElement)).toBe(true)
    const ticked = (await done.getAttribute('aria-checked')) === 'true' ? 'false' : 'true'
    await page.keyboard.press('Space')
    await expect.poll(() => done.getAttribute('aria-checked')).toBe(ticked)
    await page.keyboard.press('Shift+Tab')
    expect(await page.evaluate(() => document.activeElement?.textContent)).toBe('Gemning fejlede · prøv igen')
    expect(await page.evaluate(() => !!document.activeElement?.closest('.task-sheet'))).toBe(true)
  })
})

describe('the page’s status region', { timeout: 120_000 }, () => {
  test('says once that saving fails, however often it is tried again, and once that it works again', async () => {
    const { page } = await timedProject()
    // Everything the region holds, as each change leaves it: what a screen reader is told.
    await page.evaluate(() => {
      const regions = document.querySelectorAll('[role=status]')
      if (regions.length !== 1) throw new Error(`${regions.length} status regions`)
      const said: string[] = []
      ;(window as unknown as { said: string[] }).said = said
      new MutationObserver(() => said.push(regions[0].textContent ?? '')).observe(regions[0], { childList: true, subtree: true, characterData: true })
    })
    const said = () => page.evaluate(() => (window as unknown as { said: string[] }).said)

    const { panel } = await openCard(page, 0)
    await refuseSaves(page)
    await stopClock(page)
    await failedEdit(page, panel, true)
    await expect.poll(said).toEqual(['Gemning fejlede'])
    // Tried again by itself 1 s after the failure and 2 s after that, each once the frame it waits for has come, and
    // another edit's save: each fails, and nothing more is said.
    await page.clock.runFor(3 * firstRetryDelay + 3 * frame)
    const refused = await refusedSaves(page)
    expect(refused).toHaveLength(3)
    for (const [index, delay] of [firstRetryDelay, 2 * firstRetryDelay].entries()) {
      const waited = refused[index + 1] - refused[index]
      expect(waited, `try ${index + 1}`).toBeGreaterThanOrEqual(delay)
      expect(waited, `try ${index + 1}`).toBeLessThanOrEqual(delay + frame + 1)
    }
    await page.keyboard.type('y')
    await page.clock.runFor(frame + 1)
    expect(await refusedSaves(page)).toHaveLength(4)
    expect(await said()).toEqual(['Gemning fejlede'])

    await acceptSaves(page)
    await page.clock.runFor(longestRetryDelay + 2 * frame)
    await expect.poll(said).toEqual(['Gemning fejlede', 'Gemt igen'])
    await expect.poll(() => panel.locator('[data-slot=sheet-description]').textContent()).toBe('OPGAVEDETALJER · GEMMES AUTOMATISK')
  })
})
