import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import type { Workspace } from '../../interface/model/schema'
import { openApp, useBrowser } from './support/browser'
import { seedStorage, storedWorkspace, workspaceFixture } from './app-fixtures'
import { recordToasts } from './support/toasts'

const browser = useBrowser()

// Counts every write to local storage by key, so a test knows when a save has happened.
const countWrites = (page: Page) =>
  page.addInitScript(() => {
    const writes: Record<string, number> = {}
    ;(window as unknown as { writes: typeof writes }).writes = writes
    const setItem = Storage.prototype.setItem
    Storage.prototype.setItem = function (this: Storage, key: string, value: string) {
      writes[key] = (writes[key] ?? 0) + 1
      return setItem.call(this, key, value)
    }
  })

const writes = (page: Page, key: string) =>
  page.evaluate((name) => (window as unknown as { writes: Record<string, number> }).writes[name] ?? 0, key)

const backups = (page: Page) =>
  page.evaluate(() => (JSON.parse(localStorage.getItem('vestrand-backups') ?? '[]') as unknown[]).length)

const sample = async (page: Page) => (await storedWorkspace(page))!.projects[0]

/** The sample project open on its board, every card drawn. */
async function openSample(): Promise<Page> {
  // Tall enough that the board's centre lies below its first lane, under the real bars.
  const page = await browser.newPage({ viewport: { width: 1280, height: 1000 } })
  await countWrites(page)
  await seedStorage(page, workspaceFixture({ onboarded: true, animations: false }))
  await openApp(page)
  await page.locator('.project-open').first().click()
  await page.locator('.react-flow__node-task').first().waitFor()
  return page
}

/** Select every card and move them 16 px down: one undoable edit, as a user makes it. */
async function moveAllDown(page: Page): Promise<void> {
  const before = await writes(page, 'vestrand-workspace')
  await page.keyboard.press('Control+a')
  await page.keyboard.press('ArrowDown')
  await expect.poll(() => writes(page, 'vestrand-workspace')).toBeGreaterThan(before)
}

/** Waits until the explicit save that saved the workspace `after` times has finished. */
async function saveFinished(page: Page, after: number): Promise<void> {
  await expect.poll(() => writes(page, 'vestrand-workspace')).toBeGreaterThanOrEqual(after)
  await page.getByRole('button', { name: 'Gem', exact: true }).and(page.locator(':enabled')).waitFor()
}

describe('explicit save', { timeout: 120_000 }, () => {
  test('"Gem" backs up only what changed; Ctrl+S twice at once runs one checkpoint; Ctrl+S while renaming keeps the name', async () => {
    const page = await openSample()
    const gem = page.getByRole('button', { name: 'Gem', exact: true })
    expect(await backups(page)).toBe(0)

    await moveAllDown(page)
    let saves = await writes(page, 'vestrand-workspace')
    const toasts = await recordToasts(page)
    await gem.click()
    await expect.poll(toasts).toContain('Gemt lokalt')
    await saveFinished(page, saves + 1)
    expect(await backups(page)).toBe(1)

    saves = await writes(page, 'vestrand-workspace')
    await gem.click()
    await saveFinished(page, saves + 1)
    expect(await backups(page)).toBe(1)

    // Two presses in the same moment: the second finds the first still running.
    await moveAllDown(page)
    saves = await writes(page, 'vestrand-workspace')
    await page.evaluate(() => {
      for (let i = 0; i < 2; i++) document.body.dispatchEvent(new KeyboardEvent('keydown', { key: 's', ctrlKey: true, bubbles: true, cancelable: true }))
    })
    await saveFinished(page, saves + 1)
    expect(await writes(page, 'vestrand-workspace')).toBe(saves + 1)
    expect(await backups(page)).toBe(2)

    // The rename field commits on blur, and the save takes the focus first.
    await page.keyboard.press('Escape')
    const card = page.locator('.react-flow__node-task').first()
    const id = await card.getAttribute('data-id')
    await card.locator('.note-title-editable').click()
    const field = page.getByRole('textbox', { name: 'Opgavens navn på kortet' })
    await field.fill('Omdøbt med Ctrl+S')
    await field.press('Control+s')
    await field.waitFor({ state: 'detached' })
    await expect.poll(async () => (await sample(page)).tasks.find((task) => task.id === id)?.title).toBe('Omdøbt med Ctrl+S')
    await expect.poll(() => backups(page)).toBe(3)

    // In a field that stays, Ctrl+S keeps the focus there: what is typed on lands in the field, N makes no task.
    await page.click('[role=tab]:has-text("Opgaveliste")')
    const title = page.getByRole('textbox', { name: 'Opgavetitel' }).first()
    const before = await title.inputValue()
    const count = (await sample(page)).tasks.length
    await title.click()
    await page.keyboard.press('End')
    await page.keyboard.type(' a')
    await page.keyboard.press('Control+s')
    await page.keyboard.type('n')
    await expect.poll(() => backups(page)).toBe(4)
    expect(await title.inputValue()).toBe(`${before} an`)
    await page.keyboard.press('Tab')
    await expect.poll(async () => (await sample(page)).tasks.some((task) => task.title === `${before} an`)).toBe(true)
    expect((await sample(page)).tasks.length).toBe(count)
  })
})

describe('keys on the page', { timeout: 120_000 }, () => {
  test('Ctrl+Z in a text field is the field\'s own; N adds at the board\'s centre lane, elsewhere in the first phase', async () => {
    const page = await openSample()
    const original = await sample(page)
    await moveAllDown(page)
    const moved = await sample(page)
    expect(moved.tasks[0].y).toBe(original.tasks[0].y + 16)

    await page.evaluate(() => {
      const field = document.createElement('input')
      field.id = 'probe-field'
      document.querySelector('.main-area')!.append(field)
    })
    await page.locator('#probe-field').fill('abc')
    await page.locator('#probe-field').press('Control+z')
    expect((await sample(page)).tasks[0].y).toBe(moved.tasks[0].y)
    await page.locator('#probe-field').evaluate((field) => (field as HTMLInputElement).blur())
    await page.keyboard.press('Control+z')
    await expect.poll(async () => (await sample(page)).tasks[0].y).toBe(original.tasks[0].y)

    // The lane under the middle of the board takes the new card.
    await page.keyboard.press('Escape')
    const centreLane = await page.evaluate(() => {
      const shell = document.querySelector('.board-shell')!.getBoundingClientRect()
      const x = shell.left + shell.width / 2
      const y = shell.top + shell.height / 2
      const lane = [...document.querySelectorAll('.react-flow__node-lane')].find((node) => {
        const box = node.getBoundingClientRect()
        return box.top <= y && y < box.bottom && box.left <= x && x < box.right
      })
      return lane?.getAttribute('data-id')?.replace('lane-', '') ?? null
    })
    expect(centreLane).not.toBeNull()
    await page.keyboard.press('n')
    await page.getByRole('dialog', { name: 'Ny opgave' }).waitFor()
    const onBoard = await newTask(page, original)
    expect(onBoard.phaseId).toBe(centreLane)
    expect(onBoard.phaseId).not.toBe(original.phases[0].id)

    await page.keyboard.press('Escape')
    await page.getByRole('tab', { name: 'Opgaveliste' }).click()
    await page.locator('.project-view .react-flow').waitFor({ state: 'detached' })
    await page.keyboard.press('n')
    await page.getByRole('dialog', { name: 'Ny opgave' }).waitFor()
    const inList = await newTask(page, original, onBoard.id)
    expect([inList.phaseId, inList.start, inList.y]).toEqual([original.phases[0].id, original.start, 28])
  })
})

async function newTask(page: Page, before: Workspace['projects'][number], ...also: string[]) {
  const known = new Set([...before.tasks.map((task) => task.id), ...also])
  let found: Workspace['projects'][number]['tasks'][number] | undefined
  await expect
    .poll(async () => {
      found = (await sample(page)).tasks.find((task) => !known.has(task.id))
      return found !== undefined
    })
    .toBe(true)
  return found!
}
