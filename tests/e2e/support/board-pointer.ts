/**
 * Helpers for pointer and key tests of the process board on the `board-interaction` harness page
 * (tests/harness/pages/board-interaction.tsx; fixtures in board-fixtures.ts).
 */
import type { Page } from 'playwright-core'
import type { Project } from '../../../interface/model/schema'
import { openHarness } from './browser'

export interface Box {
  x: number
  y: number
  width: number
  height: number
}

export interface View {
  x: number
  y: number
  zoom: number
}

/** Opens the page and waits until the board has drawn its cards. */
export async function openInteraction(page: Page, query: Record<string, string> = {}): Promise<void> {
  await openHarness(page, 'board-interaction', { query, motion: query.motion === 'off' ? 'off' : undefined })
  await page.waitForSelector('.react-flow__node-task')
  await frames(page)
}

/** Waits two frames, so effects and the library's measurements have run. */
export async function frames(page: Page): Promise<void> {
  await page.evaluate(() => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))))
}

export function project(page: Page): Promise<Project> {
  return page.evaluate(() => window.interactionHarness.store.getState().currentProject()!)
}

export function undoDepth(page: Page): Promise<number> {
  return page.evaluate(() => window.interactionHarness.store.getState().history.length)
}

export async function box(page: Page, selector: string): Promise<Box> {
  const found = await page.locator(selector).first().boundingBox()
  if (!found) throw new Error(`no box for ${selector}`)
  return found
}

export const card = (id: string) => `.react-flow__node-task[data-id="${id}"]`

export async function canvasBox(page: Page): Promise<Box> {
  return box(page, '.flow-canvas')
}

export async function liveView(page: Page): Promise<View> {
  const transform = await page.locator('.react-flow__viewport').evaluate((el) => (el as HTMLElement).style.transform)
  const match = /translate\((-?[\d.e-]+)px, ?(-?[\d.e-]+)px\) scale\(([\d.e-]+)\)/.exec(transform)
  if (!match) throw new Error(`unexpected transform ${transform}`)
  return { x: Number(match[1]), y: Number(match[2]), zoom: Number(match[3]) }
}

const thresholdStep = 5

/** Presses at `from`, moves the grabbed card by `to` − `from` in steps (each step a pointer move) and, unless told otherwise, releases. */
export async function drag(page: Page, from: { x: number; y: number }, to: { x: number; y: number }, options: { steps?: number; release?: boolean } = {}) {
  await page.mouse.move(from.x, from.y)
  await page.mouse.down()
  // The library starts a drag once the pointer has passed its 4 px threshold and measures the move from
  // there, so the first step crosses it and the rest is offset by it: the card moves by to − from.
  await page.mouse.move(from.x + thresholdStep, from.y)
  await page.mouse.move(to.x + thresholdStep, to.y, { steps: options.steps ?? 12 })
  await frames(page)
  if (options.release !== false) {
    await page.mouse.up()
    await frames(page)
  }
}

/** A point on the card itself, not on one of its controls nor under an edge that crosses it. */
export async function grip(page: Page, id: string): Promise<{ x: number; y: number; box: Box }> {
  const found = await box(page, card(id))
  const spots = [
    [0.5, 0.9],
    [0.05, 0.78],
    [0.3, 0.9],
    [0.7, 0.9],
    [0.5, 0.6],
  ]
  for (const [fx, fy] of spots) {
    const point = { x: found.x + found.width * fx, y: found.y + found.height * fy }
    const free = await page.evaluate(
      ({ point, id }) => {
        const hit = document.elementFromPoint(point.x, point.y)
        return !!hit && hit.closest('.react-flow__node')?.getAttribute('data-id') === id && !hit.closest('button, .react-flow__handle')
      },
      { point, id },
    )
    if (free) return { ...point, box: found }
  }
  throw new Error(`no free spot on card ${id}`)
}

/** The screen point halfway along a dependency edge. */
export async function edgeMiddle(page: Page, id: string): Promise<{ x: number; y: number }> {
  return page.locator(`.react-flow__edge[data-id="${id}"] path.react-flow__edge-path`).evaluate((path) => {
    const line = path as SVGPathElement
    const point = line.getPointAtLength(line.getTotalLength() / 2)
    const m = line.getScreenCTM()!
    return { x: point.x * m.a + point.y * m.c + m.e, y: point.x * m.b + point.y * m.d + m.f }
  })
}

/** The centre of a card's connection handle. */
export async function handle(page: Page, id: string, side: 'source' | 'target'): Promise<{ x: number; y: number }> {
  const found = await box(page, `${card(id)} .react-flow__handle.${side}`)
  return { x: found.x + found.width / 2, y: found.y + found.height / 2 }
}

export function dependencies(page: Page): Promise<{ id: string; source: string; target: string; type: string }[]> {
  return page.evaluate(() => window.interactionHarness.store.getState().currentProject()!.dependencies)
}
