import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { useBrowser } from './support/browser'
import { box, card, dependencies, edgeMiddle, frames, handle, openInteraction, undoDepth } from './support/board-pointer'
import { recordToasts } from './support/toasts'

const browser = useBrowser()

const open = (page: Page) => openInteraction(page, { zoom: '0.5', motion: 'off' })

/** Drags a new connection from a card's handle and lets it go low on another card's body, away from its handles. */
async function connectToBody(page: Page, from: string, side: 'source' | 'target', to: string) {
  const start = await handle(page, from, side)
  const target = await box(page, card(to))
  const end = { x: target.x + target.width / 2, y: target.y + target.height * 0.88 }
  await page.mouse.move(start.x, start.y)
  await page.mouse.down()
  await page.mouse.move(start.x + 10, start.y + 10, { steps: 2 })
  expect(await page.locator('.board-shell.is-connecting').count()).toBe(1)
  await page.mouse.move(end.x, end.y, { steps: 12 })
  await page.mouse.up()
  await frames(page)
  expect(await page.locator('.board-shell.is-connecting').count()).toBe(0)
}

describe('connecting cards', { timeout: 120_000 }, () => {
  test('a connection let go on a card body runs source → target from the right handle, target ← source from the left', async () => {
    const page = await browser.sharedPage()
    await open(page)
    const before = (await dependencies(page)).length
    // Handles that no edge starts or ends at: an edge lies above the handle it is drawn from.
    await connectToBody(page, 't4', 'source', 't5')
    await connectToBody(page, 't1', 'target', 't4')
    const added = (await dependencies(page)).slice(before).map(({ source, target, type }) => ({ source, target, type }))
    expect(added).toEqual([
      { source: 't4', target: 't5', type: 'depends' },
      { source: 't4', target: 't1', type: 'depends' },
    ])
    // Let go on the start card itself: nothing.
    await connectToBody(page, 't4', 'source', 't4')
    expect((await dependencies(page)).length).toBe(before + 2)
  })

  test('a connection that would close a cycle shows the toast and adds nothing', async () => {
    const page = await browser.sharedPage()
    await open(page)
    const stored = await dependencies(page)
    const depth = await undoDepth(page)
    const toasts = await recordToasts(page, '#toast')
    // t1 → t3 → t5 exists, so t5 → t1 closes a cycle.
    await connectToBody(page, 't1', 'target', 't5')
    await expect.poll(toasts).toEqual(['Forbindelsen ville skabe en cirkulær afhængighed'])
    expect(await dependencies(page)).toEqual(stored)
    expect(await undoDepth(page)).toBe(depth)
  })
})

describe('the edge editor', { timeout: 120_000 }, () => {
  test('an edge click selects the edge, clears the card selection and opens the editor; a change of kind is stored', async () => {
    const page = await browser.sharedPage()
    await open(page)
    await page.evaluate(() => window.interactionHarness.store.setState({ selected: ['t2'], taskId: 't2' }))
    const at = await edgeMiddle(page, 'd1')
    await page.mouse.click(at.x, at.y)
    const editor = page.locator('.edge-editor')
    await editor.waitFor()
    expect(await page.evaluate(() => window.interactionHarness.store.getState().selected)).toEqual([])
    expect(await page.evaluate(() => window.interactionHarness.store.getState().taskId)).toBeNull()
    expect(await page.locator('.react-flow__edge[data-id="d1"] .react-flow__edge-text').textContent()).toBe('Afhænger af')
    expect(await editor.locator('span').first().textContent()).toBe('Forbindelse')
    const kind = editor.getByLabel('Forbindelsestype')
    expect(await kind.inputValue()).toBe('depends')
    const depth = await undoDepth(page)
    await kind.selectOption('blocks')
    await frames(page)
    expect((await dependencies(page)).find((entry) => entry.id === 'd1')?.type).toBe('blocks')
    expect(await undoDepth(page)).toBe(depth + 1)
    expect(await page.locator('.react-flow__edge[data-id="d1"] .react-flow__edge-text').textContent()).toBe('Blokerer')
    // The same kind again is no change.
    await kind.selectOption('blocks')
    expect(await undoDepth(page)).toBe(depth + 1)
  })

  test('a change of kind that closes a cycle is refused and the select shows the old kind', async () => {
    const page = await browser.sharedPage()
    await open(page)
    // d3 is a related edge t2 → t4; a depends edge t4 → t2 makes "depends" on d3 circular.
    await page.evaluate(() =>
      window.interactionHarness.store.getState().editProject((project) => {
        project.dependencies.push({ id: 'back', source: 't4', target: 't2', type: 'depends' })
      }),
    )
    const at = await edgeMiddle(page, 'd3')
    await page.mouse.click(at.x, at.y)
    const kind = page.locator('.edge-editor').getByLabel('Forbindelsestype')
    expect(await kind.inputValue()).toBe('related')
    const toasts = await recordToasts(page, '#toast')
    await kind.selectOption('depends')
    await expect.poll(toasts).toEqual([expect.stringMatching(/^Ændring afvist: /)])
    expect(await kind.inputValue()).toBe('related')
    expect((await dependencies(page)).find((entry) => entry.id === 'd3')?.type).toBe('related')
  })

  test('"Slet" removes the dependency in one undo step and closes the editor', async () => {
    const page = await browser.sharedPage()
    await open(page)
    const at = await edgeMiddle(page, 'd2')
    await page.mouse.click(at.x, at.y)
    const depth = await undoDepth(page)
    await page.locator('.edge-editor').getByRole('button', { name: 'Slet' }).click()
    expect(await page.locator('.edge-editor').count()).toBe(0)
    expect((await dependencies(page)).map((entry) => entry.id)).toEqual(['d1', 'd3', 'd4'])
    expect(await undoDepth(page)).toBe(depth + 1)
  })
})
