import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { openHarness, useBrowser, type HarnessOptions } from './support/browser'

const browser = useBrowser()

async function openBoard(options: HarnessOptions, query: Record<string, string> = {}): Promise<Page> {
  const page = await browser.sharedPage()
  await openHarness(page, 'board-frame', { ...options, query: { resolution: 'week', weekNumbers: '1', zoom: '0.5', ...query } })
  await page.waitForSelector('.milestone-pin')
  await page.waitForSelector('.react-flow__node-task')
  return page
}

const style = (page: Page, selector: string, property: string) =>
  page.locator(selector).first().evaluate((element, name) => getComputedStyle(element).getPropertyValue(name), property)

describe('board frame look', () => {
  test.each(['light', 'dark'] as const)('%s theme of a seeded board', async (theme) => {
    const page = await openBoard({ theme }, { lockPhase: 'ph-b', collapse: 'ph-c' })
    await page.waitForTimeout(400)
    await page.screenshot({ path: `shots/board-frame-${theme}.png` })
    const background = await page.evaluate(() => getComputedStyle(document.documentElement).getPropertyValue('--background').trim())
    expect(await style(page, '.timeline-frozen', 'background-color')).toBe(await page.evaluate((colour) => {
      const probe = document.createElement('i')
      probe.style.color = colour
      document.body.append(probe)
      const resolved = getComputedStyle(probe).color
      probe.remove()
      return resolved
    }, background))
    expect(await style(page, '.timeline-frozen', 'z-index')).toBe('25')
    expect(await style(page, '.phase-frozen', 'z-index')).toBe('24')
    expect(await style(page, '.phase-frozen', 'width')).toBe('187px')
    expect(await style(page, '.day-resize-handle', 'cursor')).toBe('ew-resize')
    expect(await style(page, '.phase-resize-handle', 'cursor')).toBe('ns-resize')
    expect(await style(page, '.new-phase', 'color')).toBe('rgb(255, 255, 255)')
  })
})

describe('settle transitions', () => {
  async function durations(page: Page) {
    return page.evaluate(() => {
      const card = document.querySelector('.post-it')!
      card.classList.add('is-stretch-settling')
      const node = card.closest('.react-flow__node-task')!
      const label = document.querySelector('.phase-label')!
      return { node: getComputedStyle(node).transitionDuration, label: getComputedStyle(label).transitionDuration }
    })
  }

  test('a settling card and a resized phase label animate with motion on', async () => {
    const page = await openBoard({})
    expect(await durations(page)).toEqual({ node: '0.42s, 0.18s', label: '0.24s' })
  })

  test('no-motion turns them off', async () => {
    const page = await openBoard({ motion: 'off' })
    const off = await durations(page)
    expect(off.node.split(', ').every((duration) => duration === '0s')).toBe(true)
    expect(off.label).toBe('0s')
  })
})

describe('milestones of one day', () => {
  test('stand side by side: each readable, and neither covers a date in the header', async () => {
    const page = await openBoard({ motion: 'off' }, { twinMilestone: '1' })
    const pins = page.locator('.milestone-pin')
    await expect.poll(() => pins.count()).toBe(2)
    const boxes = () => pins.evaluateAll((elements) => elements.map((element) => element.getBoundingClientRect().toJSON() as DOMRect))
    const overlap = (a: DOMRect, b: DOMRect) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom
    // The widths are measured after the first frame; the second pin then moves aside.
    await expect.poll(async () => {
      const [first, second] = await boxes()
      return overlap(first, second)
    }).toBe(false)
    // The date line of every tick in the header (not its week number), as drawn.
    const dates = await page.locator('.timeline-tick > span').evaluateAll((labels) =>
      labels.map((label) => {
        const range = document.createRange()
        range.selectNode(label.firstChild!)
        return { text: label.firstChild!.textContent, box: range.getBoundingClientRect().toJSON() as DOMRect }
      }),
    )
    expect(dates.some((date) => date.text === '14. mar.')).toBe(true)
    for (const pin of await boxes()) {
      expect(dates.filter((date) => overlap(pin, date.box)).map((date) => date.text)).toEqual([])
    }
    // Named once: a type that only repeats the name is not read again.
    expect(await pins.evaluateAll((elements) => elements.map((element) => element.getAttribute('aria-label')))).toEqual([
      'Milepæl Gennemgang',
      'Milepæl Aflevering af rapport Aflevering',
    ])
  })
})
