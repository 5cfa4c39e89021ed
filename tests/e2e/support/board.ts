/**
 * Helpers for browser tests of the process board on the `board` harness page
 * (tests/harness/pages/board.tsx; fixtures in board-fixtures.ts).
 */
import type { Page } from 'playwright-core'
import type { Project } from '../../../interface/model/schema'
import { openHarness, settle, type HarnessOptions } from './browser'

export { settle }

export interface View {
  x: number
  y: number
  zoom: number
}

/** Opens the board harness and waits until the board has drawn its lanes (or its empty state). */
export async function openBoard(page: Page, query: Record<string, string> = {}, options: Omit<HarnessOptions, 'query'> = {}) {
  await openHarness(page, 'board', { ...options, query })
  await page.waitForSelector('.react-flow__node-lane, .board-empty')
  await settle(page)
}


/** The live viewport, read from the canvas library's transform. */
export async function liveView(page: Page): Promise<View> {
  const transform = await page.locator('.react-flow__viewport').evaluate((el) => (el as HTMLElement).style.transform)
  const match = /translate\((-?[\d.e-]+)px, ?(-?[\d.e-]+)px\) scale\(([\d.e-]+)\)/.exec(transform)
  if (!match) throw new Error(`unexpected transform ${transform}`)
  return { x: Number(match[1]), y: Number(match[2]), zoom: Number(match[3]) }
}

/** The open project as the store holds it. */
export function storedProject(page: Page): Promise<Project> {
  return page.evaluate(() => window.boardHarness.store.getState().currentProject()!)
}

export function undoDepth(page: Page): Promise<number> {
  return page.evaluate(() => window.boardHarness.store.getState().history.length)
}

/** The top-left corner of the canvas pane in page px. */
export async function paneOrigin(page: Page): Promise<{ x: number; y: number; width: number; height: number }> {
  const box = await page.locator('.flow-canvas').boundingBox()
  if (!box) throw new Error('no canvas')
  return box
}

/** Waits until the saved viewport equals the live one (saves follow a move's end). */
export async function waitSaved(page: Page): Promise<View> {
  await page.waitForFunction(() => {
    const saved = window.boardHarness.store.getState().currentProject()?.board.viewport
    const el = document.querySelector('.react-flow__viewport') as HTMLElement | null
    if (!saved || !el) return false
    const m = /translate\((-?[\d.e-]+)px, ?(-?[\d.e-]+)px\) scale\(([\d.e-]+)\)/.exec(el.style.transform)
    return !!m && Math.abs(Number(m[1]) - saved.x) < 0.01 && Math.abs(Number(m[2]) - saved.y) < 0.01 && Math.abs(Number(m[3]) - saved.zoom) < 1e-6
  })
  return (await storedProject(page)).board.viewport!
}
