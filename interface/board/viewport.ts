import type { Viewport } from '@xyflow/react'
import type { BoardGrid } from '../model/geometry'
import { boardInset, minCardY } from '../model/limits'
import type { BoardViewport } from '../model/schema'
import type { CanvasSize } from './types'

export const minZoom = 0.1
export const maxZoom = 2
export const zoomSteps = [0.1, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2] as const
export const zoomDuration = 220
export const wheelZoomDuration = 100
const stepTolerance = 0.005
const ctrlWheelRate = 0.008
const controlsWheelRate = 0.003
const controlsWheelLimit = 100
// Beyond this the view counts as showing space left of or above the board.
const pinTolerance = 0.01

export interface PaneSize {
  width: number
  height: number
}

export function clampZoom(zoom: number): number {
  return Math.min(maxZoom, Math.max(minZoom, zoom))
}

/** The view a board opens with: the saved one pinned to the corner, else the default zoom. */
export function initialViewport(saved: BoardViewport | undefined, defaultZoom: number | undefined): Viewport {
  return {
    x: Math.min(0, saved?.x ?? 0),
    y: Math.min(0, saved?.y ?? 0),
    zoom: saved?.zoom ?? defaultZoom ?? 1,
  }
}

/** The next zoom step from z0 in the given direction; z0 itself when there is none. */
export function nextZoomStep(z0: number, direction: number): number {
  if (direction > 0) return zoomSteps.find((step) => step > z0 + stepTolerance) ?? z0
  for (let i = zoomSteps.length - 1; i >= 0; i--) if (zoomSteps[i] < z0 - stepTolerance) return zoomSteps[i]
  return z0
}

/** The view after zooming to `target` about the centre of the pane, or back to the origin with reset. */
export function zoomAbout(view: Viewport, target: number, pane: PaneSize, reset = false): Viewport {
  const zoom = clampZoom(target)
  if (reset) return { x: 0, y: 0, zoom }
  const r = zoom / view.zoom
  const cx = pane.width / 2
  const cy = pane.height / 2
  return { x: Math.min(0, cx - (cx - view.x) * r), y: Math.min(0, cy - (cy - view.y) * r), zoom }
}

export function ctrlWheelZoom(base: number, deltaY: number): number {
  return base * Math.exp(-deltaY * ctrlWheelRate)
}

export function controlsWheelZoom(base: number, delta: number): number {
  const d = Math.min(controlsWheelLimit, Math.max(-controlsWheelLimit, delta))
  return base * Math.exp(-d * controlsWheelRate)
}

/** The pinned view when the origin shows right of or below the pane's corner, else null. */
export function pinnedViewport(view: Viewport): Viewport | null {
  if (view.x <= pinTolerance && view.y <= pinTolerance) return null
  return { x: Math.min(0, view.x), y: Math.min(0, view.y), zoom: view.zoom }
}

export function sameViewport(a: Viewport, b: Viewport, epsilon = 1e-6): boolean {
  return Math.abs(a.x - b.x) <= epsilon && Math.abs(a.y - b.y) <= epsilon && Math.abs(a.zoom - b.zoom) <= epsilon
}

export function translateExtent(canvas: CanvasSize, pane: PaneSize, zoom: number): [[number, number], [number, number]] {
  return [
    [0, 0],
    [Math.max(canvas.width, pane.width / zoom), Math.max(canvas.height, pane.height / zoom)],
  ]
}

export function nodeExtent(canvas: CanvasSize): [[number, number], [number, number]] {
  return [
    [boardInset, minCardY],
    [canvas.width - 20, canvas.height - 20],
  ]
}

export interface Box {
  left: number
  top: number
  width: number
  height: number
}

/** The view that brings the minimap point to the pane's centre as far as the canvas allows, keeping the zoom. */
export function minimapTarget(point: { x: number; y: number }, box: Box, canvas: CanvasSize, pane: PaneSize, zoom: number): Viewport {
  const gx = ((point.x - box.left) / box.width) * canvas.width
  const gy = ((point.y - box.top) / box.height) * canvas.height
  return {
    x: Math.min(0, Math.max(pane.width - canvas.width * zoom, pane.width / 2 - gx * zoom)),
    y: Math.min(0, Math.max(pane.height - canvas.height * zoom, pane.height / 2 - gy * zoom)),
    zoom,
  }
}

/** The part of the flow the pane shows, in flow px. */
export function viewWindow(view: Viewport, pane: PaneSize): Box {
  return { left: -view.x / view.zoom, top: -view.y / view.zoom, width: pane.width / view.zoom, height: pane.height / view.zoom }
}

/** Fraction of the local day that has passed at `now`. */
export function dayFraction(now: Date): number {
  return (now.getHours() * 3600 + now.getMinutes() * 60 + now.getSeconds()) / 86_400
}

/** Screen x of the today line: inside today's column at the fraction of the day passed. */
export function todayLineX(grid: BoardGrid, today: string, fraction: number, view: Viewport): number {
  return view.x + (grid.dateToX(today) - boardInset + fraction * grid.dayWidth) * view.zoom
}

/** Screen x of the deadline line: the right edge of the last day's column. */
export function deadlineLineX(grid: BoardGrid, end: string, view: Viewport): number {
  return view.x + (grid.dateToX(end) + grid.dayWidth - boardInset) * view.zoom
}
