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

/** A point in the card's left padding, below its target handle: clear of every control on the card. */
export async function grip(page: Page, id: string): Promise<{ x: number; y: number; box: Box }> {
  const found = await box(page, card(id))
  return { x: found.x + 5, y: found.y + found.height * 0.78, box: found }
}
