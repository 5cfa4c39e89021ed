import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, useBrowser } from './support/browser'
import { settle, storedProject, undoDepth } from './support/board'

const browser = useBrowser({ context: { timezoneId: 'Europe/Copenhagen' } })

// At zoom 1 in the week resolution a day is 160 px; a card of n days is n × 160 − 12 px wide.
async function openCards(page: Page, query: Record<string, string> = {}) {
  await openHarness(page, 'board-cards', { query: { zoom: '1', ...query } })
  await page.waitForSelector('.react-flow__node-task')
  await settle(page)
}

const node = (page: Page, id: string) => page.locator(`.react-flow__node-task[data-id="${id}"]`)

async function task(page: Page, id: string) {
  return (await storedProject(page)).tasks.find((candidate) => candidate.id === id)!
}

async function center(page: Page, selector: string) {
  const box = (await page.locator(selector).boundingBox())!
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 }
}

describe('stretching a card', { timeout: 120_000 }, () => {
  test('by pointer: shows the days while dragging, stores whole days and pushes the lane down with stacking off', async () => {
    const page = await browser.sharedPage()
    await openCards(page, { stack: '0' })
    const depth = await undoDepth(page)
    const grip = await center(page, '.react-flow__node-task[data-id="s1"] .stretch-control')
    await page.mouse.move(grip.x, grip.y)
    await page.mouse.down()
    await page.mouse.move(grip.x + 208, grip.y, { steps: 8 })
    expect(await node(page, 's1').locator('.stretch-preview').textContent()).toBe('3 dage')
    expect(await node(page, 's1').locator('.post-it').getAttribute('class')).toContain('is-stretching')
    await page.mouse.up()
    await settle(page)

    expect(await task(page, 's1')).toMatchObject({ start: '2025-03-03', deadline: '2025-03-05', width: 468, y: 28 })
    expect((await task(page, 's2')).y).toBe(28 + 156 + 12)
    expect(await undoDepth(page)).toBe(depth + 1)
    // The card settles from the dragged width to the whole-day width.
    await expect.poll(async () => Math.round((await node(page, 's1').boundingBox())!.width)).toBe(468)
    await expect.poll(() => node(page, 's1').locator('.stretch-preview').count()).toBe(0)
  })

  test('by keyboard: arrows add and remove whole days, never below one; with stacking on nothing is pushed', async () => {
    const page = await browser.sharedPage()
    await openCards(page)
    const grip = page.getByRole('button', { name: 'Stræk Planlæg forløbet over dage' })
    await grip.focus()
    await page.keyboard.press('ArrowRight')
    expect(await task(page, 's1')).toMatchObject({ start: '2025-03-03', deadline: '2025-03-05', width: 468 })
    expect((await task(page, 's2')).y).toBe(28)
    await expect.poll(async () => Math.round((await node(page, 's1').boundingBox())!.width)).toBe(468)

    await page.keyboard.press('ArrowLeft')
    await page.keyboard.press('ArrowLeft')
    expect((await task(page, 's1')).deadline).toBe('2025-03-03')
    const depth = await undoDepth(page)
    await page.keyboard.press('ArrowLeft')
    expect(await undoDepth(page)).toBe(depth)
    expect((await task(page, 's1')).width).toBe(148)
  })

  test('by keyboard with stacking off the lane is pushed down as well', async () => {
    const page = await browser.sharedPage()
    await openCards(page, { stack: '0', motion: 'off' })
    await page.getByRole('button', { name: 'Stræk Planlæg forløbet over dage' }).focus()
    await page.keyboard.press('ArrowRight')
    expect((await task(page, 's1')).deadline).toBe('2025-03-05')
    expect((await task(page, 's2')).y).toBe(196)
  })

  test('the height control of a selected card stores its new height', async () => {
    const page = await browser.sharedPage()
    await openCards(page, { select: 's3' })
    expect(await node(page, 's1').locator('.note-height-control').count()).toBe(0)
    const handle = await center(page, '.react-flow__node-task[data-id="s3"] .note-height-control')
    await page.mouse.move(handle.x, handle.y)
    await page.mouse.down()
    await page.mouse.move(handle.x, handle.y + 50, { steps: 5 })
    await page.mouse.up()
    await settle(page)
    expect(await task(page, 's3')).toMatchObject({ height: 206, start: '2025-03-07', deadline: '2025-03-08', y: 28 })
  })
})
