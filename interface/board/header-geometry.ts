import type { BoardGrid } from '../model/geometry'
import { boardInset, maxDayWidth, minDayWidth } from '../model/limits'
import { formatShortDate, isoWeek } from '../model/dates'
import type { Project } from '../model/schema'

export const headerHeight = 64
export const columnWidth = 187
// Room after the last day so a pin near the end still has space in the strip.
export const stripRoom = 300
// A pin this close to the pane's right edge opens to the left of its anchor.
export const pinFlipRoom = 210
// A press moving at most this far (screen px) stays a click.
export const pinDragThreshold = 4
// Screen px between pins of one day standing in a row.
export const pinRowGap = 4

export type TickStep = 1 | 3 | 7

/** One tick every one, three or seven visible days, so ticks stay at least 70 screen px apart. */
export function tickStep(dayWidth: number, zoom: number): TickStep {
  const perDay = dayWidth * zoom
  if (perDay >= 72) return 1
  if (perDay >= 26) return 3
  return 7
}

export interface Tick {
  index: number
  day: string
  left: number
  width: number
  label: string
  week: number | null
}

export function showsWeekNumbers(board: Project['board']): boolean {
  return board.weekNumbers && board.resolution === 'week'
}

/** Day indexes `from` (inclusive) to `to` (exclusive) whose ticks the header draws. */
export interface TickWindow {
  from: number
  to: number
}

/**
 * The visible days of the strip plus at least a pane's width on either side, four blocks of a pane's width
 * in all, so a pan changes the drawn ticks only once per pane.
 */
export function tickWindow(viewportX: number, zoom: number, paneWidth: number, dayWidth: number, step: TickStep, dayCount: number): TickWindow {
  const perPane = Math.max(1, Math.ceil(paneWidth / zoom / dayWidth))
  const block = Math.ceil(perPane / step) * step
  const base = Math.floor(Math.max(0, -viewportX / zoom / dayWidth) / block)
  const from = Math.max(0, (base - 1) * block)
  const to = Math.min(dayCount, (base + 3) * block)
  return { from, to: Math.max(from, to) }
}

/** The labelled ticks of the header strip in `range` (all days by default), in flow px. */
export function headerTicks(grid: BoardGrid, step: TickStep, weekNumbers: boolean, range: TickWindow = { from: 0, to: grid.days.length }): Tick[] {
  const ticks: Tick[] = []
  const to = Math.min(range.to, grid.days.length)
  for (let index = Math.ceil(range.from / step) * step; index < to; index += step) {
    const day = grid.days[index]
    ticks.push({
      index,
      day,
      left: index * grid.dayWidth,
      width: step * grid.dayWidth,
      label: formatShortDate(day, 'da-DK'),
      week: weekNumbers ? isoWeek(day) : null,
    })
  }
  return ticks
}

export function stripWidth(grid: BoardGrid): number {
  return grid.days.length * grid.dayWidth + stripRoom
}

/** The day width while a handle of a tick with step `step` is dragged `dx` screen px at `zoom`. */
export function draggedDayWidth(startWidth: number, dx: number, zoom: number, step: number): number {
  return Math.round(Math.min(maxDayWidth, Math.max(minDayWidth, startWidth + dx / zoom / step)))
}

/** Flow x of the centre of the day column of `date`. */
export function milestoneAnchorX(grid: BoardGrid, date: string): number {
  return grid.dateToX(date) - boardInset + grid.dayWidth / 2
}

export interface PinDragPoint {
  date: string
  x: number
}

/**
 * Where a pin dragged `dx` screen px from its date `from` lands: the day under it, never outside the
 * period, and the pin's own x, between the first column's centre and the anchor of the project's end.
 */
export function pinDragPoint(grid: BoardGrid, project: Pick<Project, 'start' | 'end'>, from: string, dx: number, zoom: number): PinDragPoint {
  const shift = dx / zoom
  let date = grid.xToDate(grid.dateToX(from) + shift)
  if (date < project.start) date = project.start
  if (date > project.end) date = project.end
  const x = Math.min(milestoneAnchorX(grid, project.end), Math.max(grid.dayWidth / 2, milestoneAnchorX(grid, from) + shift))
  return { date, x }
}

/** "-100%" when the pin would come within 210 px of the pane's right edge, so it ends at its anchor. */
export function pinShift(viewportX: number, left: number, zoom: number, paneWidth: number): '-100%' | '0%' {
  return viewportX + left * zoom > paneWidth - pinFlipRoom ? '-100%' : '0%'
}

export interface PlacedPin {
  id: string
  /** Flow x of the pin's anchor. */
  left: number
  /** Laid-out width, screen px. */
  width: number
}

/**
 * Screen px each pin moves along its side, away from its anchor: pins at one anchor (milestones of one day) stand
 * in a row in list order, each past the ones before it, instead of over each other.
 */
export function pinRowOffsets(pins: readonly PlacedPin[]): Map<string, number> {
  const offsets = new Map<string, number>()
  const rowEnds = new Map<number, number>()
  for (const pin of pins) {
    const offset = rowEnds.get(pin.left) ?? 0
    offsets.set(pin.id, offset)
    rowEnds.set(pin.left, offset + pin.width + pinRowGap)
  }
  return offsets
}

/** The pin's transform: the strip's horizontal zoom cancelled, then moved by its side and its place in its day's row. */
export function pinTransform(zoom: number, shift: '-100%' | '0%', offset: number): string {
  const along = offset === 0 ? shift : shift === '0%' ? `${offset}px` : `calc(-100% - ${offset}px)`
  return `scaleX(${1 / zoom}) translateX(${along})`
}

/** The type label a pin shows beside its name: none where it would only repeat the name. */
export function pinBadge(name: string, typeLabel: string | null): string | null {
  return typeLabel !== null && name.trim().toLocaleLowerCase('da-DK') === typeLabel.toLocaleLowerCase('da-DK') ? null : typeLabel
}

/** The pin's native title: name, type label when set, short date. */
export function pinTitle(name: string, typeLabel: string | null, date: string): string {
  return [name, typeLabel, formatShortDate(date, 'da-DK')].filter((part) => part !== null).join(' · ')
}
