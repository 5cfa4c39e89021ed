import { DAY_MS, daysInMonth } from './dates'
import { boardInset, minDayWidth } from './limits'
import type { Project, Task } from './schema'

export const defaultDayWidths = { day: 240, week: 160, month: 100 } as const
export const minCardWidth = 88

// The last day a four-digit year can write; a Friday, so it is visible under either weekend rule.
const LAST_DAY_MS = Date.parse('9999-12-31T12:00:00Z')

// Strict, unlike utcNoon: a malformed end day reads NaN, so the grid never runs on from a made-up day.
function dayMs(day: string): number {
  return Date.parse(`${day}T12:00:00Z`)
}

function msDay(ms: number): string {
  return new Date(ms).toISOString().slice(0, 10)
}

function isWeekendMs(ms: number): boolean {
  const weekday = new Date(ms).getUTCDay()
  return weekday === 0 || weekday === 6
}

/** Number of entries of the sorted list that come before `day`. */
function countBefore(days: readonly string[], day: string): number {
  let lo = 0
  let hi = days.length
  while (lo < hi) {
    const mid = (lo + hi) >>> 1
    if (days[mid] < day) lo = mid + 1
    else hi = mid
  }
  return lo
}

/** Number of entries of the sorted list that are on or before `day`. */
function countUpTo(days: readonly string[], day: string): number {
  let lo = 0
  let hi = days.length
  while (lo < hi) {
    const mid = (lo + hi) >>> 1
    if (days[mid] <= day) lo = mid + 1
    else hi = mid
  }
  return lo
}

export function boardDayWidth(project: Project): number {
  const board = project.board
  const width = board.dayWidth !== undefined ? board.dayWidth : defaultDayWidths[board.resolution]
  return Math.max(minDayWidth, width)
}

const TWO_DIGITS = Array.from({ length: 32 }, (_, i) => String(i).padStart(2, '0'))

export function visibleDays(project: Pick<Project, 'start' | 'end'> & { board: Pick<Project['board'], 'weekends'> }): string[] {
  const days: string[] = []
  const first = dayMs(project.start)
  const last = dayMs(project.end)
  if (!(first <= last)) return days
  const weekends = project.board.weekends
  // Counting the calendar by hand avoids a date object per day on boards of up to ten years.
  let year = Number(project.start.slice(0, 4))
  let month = Number(project.start.slice(5, 7))
  let date = Number(project.start.slice(8, 10))
  let yearText = project.start.slice(0, 4)
  let weekday = new Date(first).getUTCDay()
  const count = Math.round((last - first) / DAY_MS) + 1
  for (let k = 0; k < count; k++) {
    if (weekends || (weekday !== 0 && weekday !== 6)) days.push(`${yearText}-${TWO_DIGITS[month]}-${TWO_DIGITS[date]}`)
    weekday = weekday === 6 ? 0 : weekday + 1
    if (++date > daysInMonth(year, month)) {
      date = 1
      if (++month > 12) {
        month = 1
        yearText = String(++year).padStart(4, '0')
      }
    }
  }
  return days
}

/** The day grid of one project, computed once so that many cards can be placed cheaply. */
export interface BoardGrid {
  readonly dayWidth: number
  readonly days: readonly string[]
  dateToX(day: string): number
  xToDate(x: number): string
  cardWidth(task: Pick<Task, 'start' | 'deadline'>): number
  /** Visible days on or after `day`. */
  daysFrom(day: string): number
}

// A board asks for its grid many times over per change (nodes, stacks, canvas, drops), nearly always for one period.
let lastGrid: { key: string; grid: BoardGrid } | null = null

export function boardGrid(project: Project): BoardGrid {
  const dayWidth = boardDayWidth(project)
  const weekends = project.board.weekends
  const key = `${project.start}|${project.end}|${weekends}|${dayWidth}`
  if (lastGrid?.key === key) return lastGrid.grid
  const grid = makeGrid(project.start, project.end, weekends, dayWidth)
  lastGrid = { key, grid }
  return grid
}

function makeGrid(start: string, end: string, weekends: boolean, dayWidth: number): BoardGrid {
  const days = visibleDays({ start, end, board: { weekends } })

  const continueGrid = (steps: number): string => {
    const anchor = days.length > 0 ? days[days.length - 1] : end
    const anchorMs = dayMs(anchor)
    if (Number.isNaN(anchorMs)) return anchor
    // Every step covers at least one calendar day, so this also caps the weekday walk.
    const room = Math.max(0, Math.round((LAST_DAY_MS - anchorMs) / DAY_MS))
    if (steps > room) return msDay(Math.max(anchorMs, LAST_DAY_MS))
    if (weekends) return msDay(anchorMs + steps * DAY_MS)
    const weeks = Math.floor((steps - 1) / 5)
    let remaining = steps - weeks * 5
    let t = anchorMs + weeks * 7 * DAY_MS
    while (remaining > 0) {
      t += DAY_MS
      if (!isWeekendMs(t)) remaining--
    }
    return msDay(Math.min(t, LAST_DAY_MS))
  }

  return {
    dayWidth,
    days,
    dateToX: (day) => countBefore(days, day) * dayWidth + boardInset,
    xToDate: (x) => {
      const column = Math.round((x - boardInset) / dayWidth)
      const i = Number.isNaN(column) ? 0 : Math.max(0, column)
      if (i < days.length) return days[i]
      return continueGrid(i - days.length + 1)
    },
    cardWidth: (task) => {
      const covered = countUpTo(days, task.deadline) - countBefore(days, task.start)
      return Math.max(minCardWidth, Math.max(1, covered) * dayWidth - 2 * boardInset)
    },
    daysFrom: (day) => days.length - countBefore(days, day),
  }
}

export function dateToX(project: Project, day: string): number {
  return boardGrid(project).dateToX(day)
}

export function xToDate(project: Project, x: number): string {
  return boardGrid(project).xToDate(x)
}

export function cardWidth(project: Project, task: Pick<Task, 'start' | 'deadline'>): number {
  return boardGrid(project).cardWidth(task)
}
