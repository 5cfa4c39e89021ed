import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, useBrowser } from './support/browser'

const browser = useBrowser()

/**
 * The shell with twelve more copies of the basic project, 120 tasks each: some 1,500 palette entries.
 * Returns how many entries an empty search shows.
 */
async function openLargeShell(page: Page): Promise<number> {
  await openHarness(page, 'app-shell', { motion: 'off' })
  await page.locator('.dashboard').waitFor()
  return page.evaluate(() => {
    const store = window.appHarness.store
    store.getState().change((workspace) => {
      const model = workspace.projects[0]
      for (let p = 0; p < 12; p++) {
        const project = structuredClone(model)
        project.id = `p-big-${p}`
        project.name = `Stor ${p}`
        project.tasks = Array.from({ length: 120 }, (_, t) => ({ ...structuredClone(model.tasks[t % model.tasks.length]), id: `b${t}`, title: `Stor opgave ${p}-${t}` }))
        project.dependencies = []
        workspace.projects.push(project)
      }
    })
    const { projects } = store.getState().workspace!
    // Five actions without an open project, the projects, and every task, phase and milestone.
    return 5 + projects.length + projects.reduce((sum, project) => sum + project.tasks.length + project.phases.length + project.milestones.length, 0)
  })
}

async function openPalette(page: Page): Promise<void> {
  await page.keyboard.press('Control+k')
  await page.locator('[cmdk-item][data-selected=true]').waitFor()
}

/** The highlighted row: its place in the whole list, its value, whether it lies within the list's view, and the input's reference to it. */
const highlighted = (page: Page) =>
  page.evaluate(() => {
    const rows = document.querySelectorAll('[cmdk-item][aria-selected=true]')
    const row = rows[0] as HTMLElement | undefined
    const list = document.querySelector('[cmdk-list]')!.getBoundingClientRect()
    const box = row?.getBoundingClientRect()
    return {
      count: rows.length,
      place: Number(row?.getAttribute('aria-posinset')),
      value: row?.getAttribute('data-value') ?? '',
      inView: !!box && box.top >= list.top - 0.5 && box.bottom <= list.bottom + 0.5,
      described: document.querySelector('[cmdk-input]')!.getAttribute('aria-activedescendant') === row?.id,
    }
  })

const drawnRows = (page: Page) => page.locator('[cmdk-item]').count()

describe('command palette over many entries', { timeout: 120_000 }, () => {
  test('draws only the rows near the view; the keys walk the whole list and keep the highlighted row in view', async () => {
    const page = await browser.sharedPage()
    const total = await openLargeShell(page)
    await openPalette(page)
    expect(total).toBeGreaterThan(1500)
    expect(await drawnRows(page)).toBeLessThan(60)
    expect(await page.locator('[cmdk-item]').first().getAttribute('aria-setsize')).toBe(String(total))
    expect(await highlighted(page)).toEqual({ count: 1, place: 1, value: 'Nyt projekt', inView: true, described: true })

    // Key, then the highlighted row's place in the list; the command menu does not wrap around.
    const steps: [string, number][] = [
      ['End', total],
      ['ArrowDown', total],
      ['ArrowUp', total - 1],
      ['Home', 1],
      ['ArrowUp', 1],
      ['Meta+ArrowDown', total],
      ['Meta+ArrowUp', 1],
      // With Alt, the first entry of the next group: past the five actions to the first project.
      ['Alt+ArrowDown', 6],
      ['Alt+ArrowUp', 1],
      // The browser keeps Ctrl+N and Ctrl+P, and Ctrl+K closes the palette; Ctrl+J is the menu's.
      ['Control+j', 2],
      ['Control+j', 3],
    ]
    for (const [key, place] of steps) {
      await page.keyboard.press(key)
      const now = await highlighted(page)
      expect({ key, ...now }).toMatchObject({ key, count: 1, place, inView: true, described: true })
      expect(await drawnRows(page)).toBeLessThan(60)
    }

    // Row by row past the first screenful, each in view as it is reached.
    await page.keyboard.press('Home')
    const seen = new Set<string>()
    for (let step = 2; step <= 40; step++) {
      await page.keyboard.press('ArrowDown')
      const now = await highlighted(page)
      expect({ step, ...now }).toMatchObject({ step, count: 1, place: step, inView: true, described: true })
      seen.add(now.value)
    }
    expect(seen.size).toBe(39)

    // Enter chooses the last entry, the last project's milestone, though it was never near the first view.
    await page.keyboard.press('End')
    expect((await highlighted(page)).value).toMatch(/^milepæl .* p-big-11$/)
    await page.keyboard.press('Enter')
    await page.locator('[cmdk-input]').waitFor({ state: 'detached' })
    await expect.poll(() => page.evaluate(() => window.appHarness.store.getState().projectId)).toBe('p-big-11')
  })

  test('scrolling draws the rows come into view and keeps the highlight; the pointer highlights without scrolling', async () => {
    const page = await browser.sharedPage()
    await openLargeShell(page)
    await openPalette(page)
    const list = page.locator('[cmdk-list]')
    for (const top of [20_000, 45_000, 3_000]) {
      await list.evaluate((node, to) => (node.scrollTop = to), top)
      // Every point down the middle of the list's view lies on a drawn row or a group's heading.
      await expect
        .poll(() =>
          list.evaluate((node) => {
            const box = node.getBoundingClientRect()
            const blank: number[] = []
            for (let y = box.top + 2; y < box.bottom - 2; y += 6) {
              const hit = document.elementFromPoint(box.left + box.width / 2, y)
              if (!hit?.closest('[cmdk-item], [cmdk-group-heading]')) blank.push(Math.round(y - box.top))
            }
            return blank
          }),
        )
        .toEqual([])
      expect(await drawnRows(page)).toBeLessThan(60)
      // The highlighted first entry stays drawn (the input refers to it) though out of view.
      expect(await highlighted(page)).toMatchObject({ count: 1, place: 1, value: 'Nyt projekt', inView: false, described: true })
    }

    const scrolled = await list.evaluate((node) => node.scrollTop)
    const box = (await list.boundingBox())!
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2)
    const hovered = await highlighted(page)
    expect(hovered).toMatchObject({ count: 1, inView: true, described: true })
    expect(hovered.place).toBeGreaterThan(50)
    expect(await list.evaluate((node) => node.scrollTop)).toBe(scrolled)
    await page.keyboard.press('ArrowDown')
    expect(await highlighted(page)).toMatchObject({ count: 1, place: hovered.place + 1, inView: true })
  })

  test('a search ranks the entries, starts at the top with its first entry highlighted, and Enter chooses it', async () => {
    const page = await browser.sharedPage()
    await openLargeShell(page)
    await openPalette(page)
    await page.keyboard.press('End')
    const input = page.locator('[cmdk-input]')
    await input.pressSequentially('opgave 7-11')
    const first = await highlighted(page)
    expect(first).toMatchObject({ count: 1, place: 1, inView: true, described: true })
    expect(first.value).toMatch(/^Stor opgave 7-11 .* p-big-7$/)
    expect(await page.locator('[cmdk-list]').evaluate((node) => node.scrollTop)).toBe(0)
    expect(await page.locator('[cmdk-group-heading]').first().textContent()).toBe('Opgaver, faser og milepæle')
    await page.keyboard.press('Enter')
    await expect
      .poll(() => page.evaluate(() => {
        const { projectId, taskId } = window.appHarness.store.getState()
        return { projectId, taskId }
      }))
      .toEqual({ projectId: 'p-big-7', taskId: 'b11' })
  })
})
