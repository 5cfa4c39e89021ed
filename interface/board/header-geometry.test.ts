import { describe, expect, it } from 'vitest'
import { createProject } from '../model/factories'
import { boardGrid } from '../model/geometry'
import type { BoardSettings, Project } from '../model/schema'
import {
  draggedDayWidth,
  headerTicks,
  milestoneAnchorX,
  pinDragPoint,
  pinBadge,
  pinRowOffsets,
  pinShift,
  pinTransform,
  showsWeekNumbers,
  stripWidth,
  tickStep,
  tickWindow,
  type TickStep,
} from './header-geometry'

// 2024-05-13 is a Monday.
function project(board: Partial<BoardSettings> = {}, start = '2024-05-13', end = '2024-05-26'): Project {
  const p = createProject('Hoved', start, end)
  Object.assign(p.board, board)
  return p
}

describe('tickStep', () => {
  it.each([
    [100, 0.72, 1],
    [144, 0.5, 1],
    [100, 0.26, 3],
    [260, 0.1, 3],
    [100, 0.2599, 7],
    [100, 0.1, 7],
    [600, 2, 1],
  ])('day width %d at zoom %d gives %d', (width, zoom, step) => {
    expect(tickStep(width, zoom)).toBe(step)
  })
})

describe('headerTicks', () => {
  it('puts one tick at every step-th visible day, at its column edge', () => {
    const grid = boardGrid(project({ resolution: 'month', weekends: true }))
    const ticks = headerTicks(grid, 3, false)
    expect(ticks.map((tick) => tick.day)).toEqual(['2024-05-13', '2024-05-16', '2024-05-19', '2024-05-22', '2024-05-25'])
    expect(ticks.map((tick) => tick.left)).toEqual([0, 300, 600, 900, 1200])
    expect(ticks.every((tick) => tick.width === 300 && tick.week === null)).toBe(true)
  })

  it('counts working days only when weekends are hidden', () => {
    const grid = boardGrid(project({ resolution: 'month', weekends: false }))
    const ticks = headerTicks(grid, 7, false)
    // Seven working days span more than a calendar week.
    expect(ticks.map((tick) => tick.day)).toEqual(['2024-05-13', '2024-05-22'])
    expect(headerTicks(grid, 1, false).some((tick) => tick.day === '2024-05-18')).toBe(false)
  })

  it('labels with the Danish short date and the week of each tick’s own day', () => {
    const grid = boardGrid(project({ resolution: 'week', weekNumbers: true }))
    const ticks = headerTicks(grid, 1, true)
    const week = (day: string) => ticks.find((tick) => tick.day === day)?.week
    expect(ticks[0].label).toMatch(/13.*maj/)
    expect(week('2024-05-13')).toBe(20)
    expect(week('2024-05-17')).toBe(20)
    expect(week('2024-05-20')).toBe(21)
  })

  it('shows week numbers only at week resolution with the setting on', () => {
    expect(showsWeekNumbers(project({ resolution: 'week', weekNumbers: true }).board)).toBe(true)
    expect(showsWeekNumbers(project({ resolution: 'day', weekNumbers: true }).board)).toBe(false)
    expect(showsWeekNumbers(project({ resolution: 'month', weekNumbers: true }).board)).toBe(false)
    expect(showsWeekNumbers(project({ resolution: 'week', weekNumbers: false }).board)).toBe(false)
  })

  it('has no ticks and a 300 px strip when the period holds no visible day', () => {
    const grid = boardGrid(project({ weekends: false }, '2024-05-18', '2024-05-19'))
    expect(headerTicks(grid, 1, false)).toEqual([])
    expect(stripWidth(grid)).toBe(300)
  })
})

describe('tickWindow', () => {
  // 100 px days in a 1,000 px pane at zoom 1: ten days per pane.
  it.each([
    ['at the start', 0, 1, 1, { from: 0, to: 30 }],
    ['half a pane in', -500, 1, 1, { from: 0, to: 30 }],
    ['after a long pan', -50_000, 1, 1, { from: 490, to: 530 }],
    ['near the end', -199_500, 1, 1, { from: 1980, to: 2000 }],
    ['zoomed out, weekly ticks in blocks of 105 days', -12_000, 0.1, 7, { from: 1050, to: 1470 }],
  ])('%s', (_, x, zoom, step, expected) => {
    expect(tickWindow(x, zoom, 1000, 100, step as TickStep, 2000)).toEqual(expected)
  })

  it('covers the visible days with a pane on either side, starts on a tick and changes once per pane', () => {
    const dayWidth = 160
    const pane = 1253
    for (const zoom of [0.1, 0.25, 0.5, 1, 2]) {
      const step = tickStep(dayWidth, zoom)
      const days = 3650
      let changes = 0
      let previous = ''
      for (let x = 0; x > -days * dayWidth * zoom; x -= 37) {
        const window = tickWindow(x, zoom, pane, dayWidth, step, days)
        const first = Math.floor(-x / zoom / dayWidth)
        const last = Math.ceil((-x + pane) / zoom / dayWidth)
        const perPane = Math.ceil(pane / zoom / dayWidth)
        expect(window.from % step).toBe(0)
        expect(window.from).toBeLessThanOrEqual(Math.max(0, first - perPane + step))
        expect(window.to).toBeGreaterThanOrEqual(Math.min(days, last + perPane - step))
        expect(window.to - window.from).toBeLessThanOrEqual(4 * (perPane + step))
        expect(window.to).toBeGreaterThanOrEqual(window.from)
        const key = `${window.from}:${window.to}`
        if (key !== previous) changes++
        previous = key
      }
      expect(changes).toBeLessThanOrEqual(Math.ceil(days / Math.ceil(pane / zoom / dayWidth)) + 1)
    }
  })

  it('draws the same ticks as the whole strip inside its window', () => {
    const grid = boardGrid(project({ resolution: 'month', weekends: false }, '2024-01-01', '2026-12-31'))
    const range = tickWindow(-40_000, 0.5, 1200, grid.dayWidth, 3, grid.days.length)
    const all = headerTicks(grid, 3, false)
    expect(headerTicks(grid, 3, false, range)).toEqual(all.filter((tick) => tick.index >= range.from && tick.index < range.to))
    expect(headerTicks(grid, 3, false, range).length).toBeGreaterThan(0)
  })
})

describe('draggedDayWidth', () => {
  it.each([
    [160, 40, 1, 1, 200],
    [160, 40, 0.5, 1, 240],
    [160, 60, 1, 3, 180],
    [160, 10.4, 1, 1, 170],
    [160, -1000, 1, 1, 100],
    [160, 5000, 1, 1, 600],
    [160, 0, 1, 1, 160],
    [18, 0, 1, 1, 100],
  ])('from %d moved %d px at zoom %d, step %d: %d', (w0, dx, zoom, step, width) => {
    expect(draggedDayWidth(w0, dx, zoom, step)).toBe(width)
  })

  it('is always an integer', () => {
    expect(Number.isInteger(draggedDayWidth(160, 7, 0.3, 3))).toBe(true)
  })
})

describe('milestone pins', () => {
  const p = project({ resolution: 'month', weekends: false }, '2024-05-13', '2024-05-24')
  const grid = boardGrid(p)

  it('anchors at the centre of the date’s column, clamping outside the period', () => {
    expect(milestoneAnchorX(grid, '2024-05-13')).toBe(50)
    expect(milestoneAnchorX(grid, '2024-05-14')).toBe(150)
    expect(milestoneAnchorX(grid, '2024-05-01')).toBe(50)
    // Ten working days; after the end comes the column just past the last.
    expect(milestoneAnchorX(grid, '2024-06-30')).toBe(1050)
    // A hidden Saturday stands at the next visible day.
    expect(milestoneAnchorX(grid, '2024-05-18')).toBe(milestoneAnchorX(grid, '2024-05-20'))
  })

  it.each([
    ['one column right', '2024-05-14', 100, 1, { date: '2024-05-15', x: 250 }],
    ['two columns at half zoom', '2024-05-14', 100, 0.5, { date: '2024-05-16', x: 350 }],
    ['a part column snaps to the nearest', '2024-05-14', 40, 1, { date: '2024-05-14', x: 190 }],
    ['past the left end', '2024-05-14', -900, 1, { date: '2024-05-13', x: 50 }],
    ['past the right end', '2024-05-14', 5000, 1, { date: '2024-05-24', x: 950 }],
    ['from a date before the period', '2024-04-01', 20, 1, { date: '2024-05-13', x: 70 }],
  ])('drag %s', (_, from, dx, zoom, point) => {
    expect(pinDragPoint(grid, p, from, dx, zoom)).toEqual(point)
  })

  it('clamps to an end that falls on a hidden weekend day', () => {
    const weekendEnd = project({ resolution: 'month', weekends: false }, '2024-05-13', '2024-05-19')
    // The pin stops at the column just past the last working day.
    expect(pinDragPoint(boardGrid(weekendEnd), weekendEnd, '2024-05-14', 5000, 1)).toEqual({ date: '2024-05-19', x: 550 })
  })

  it.each([
    [0, 400, 1, 800, '0%'],
    [0, 590, 1, 800, '0%'],
    [0, 591, 1, 800, '-100%'],
    [-500, 591, 1, 800, '0%'],
    [0, 1000, 0.5, 800, '0%'],
  ] as const)('at view x %d, left %d, zoom %d in a %d px pane shifts %s', (x, left, zoom, pane, shift) => {
    expect(pinShift(x, left, zoom, pane)).toBe(shift)
  })
})

describe('pins of one day', () => {
  const pin = (id: string, left: number, width: number) => ({ id, left, width })

  it.each([
    ['one pin stays at its anchor', [pin('a', 50, 120)], { a: 0 }],
    ['two of one day stand in a row, 4 px apart', [pin('a', 50, 120), pin('b', 50, 90)], { a: 0, b: 124 }],
    ['a third follows both', [pin('a', 50, 120), pin('b', 50, 90), pin('c', 50, 60)], { a: 0, b: 124, c: 218 }],
    ['list order decides the row', [pin('b', 50, 90), pin('a', 50, 120)], { b: 0, a: 94 }],
    ['other days keep their own anchors', [pin('a', 50, 120), pin('b', 150, 90), pin('c', 50, 60)], { a: 0, b: 0, c: 124 }],
  ])('%s', (_, pins, offsets) => {
    expect(Object.fromEntries(pinRowOffsets(pins))).toEqual(offsets)
  })

  it.each([
    [2, '0%', 0, 'scaleX(0.5) translateX(0%)'],
    [2, '-100%', 0, 'scaleX(0.5) translateX(-100%)'],
    [0.5, '0%', 124, 'scaleX(2) translateX(124px)'],
    // Near the pane's right edge the row opens to the left, the first pin ending at the anchor.
    [1, '-100%', 124, 'scaleX(1) translateX(calc(-100% - 124px))'],
  ] as const)('at zoom %d, side %s and offset %d the transform is %s', (zoom, shift, offset, transform) => {
    expect(pinTransform(zoom, shift, offset)).toBe(transform)
  })

  it.each([
    ['Gennemgang', 'Gennemgang', null],
    [' gennemgang ', 'Gennemgang', null],
    ['Intern gennemgang', 'Gennemgang', 'Gennemgang'],
    ['Kickoff', 'Opstart', 'Opstart'],
    ['Kickoff', null, null],
  ] as const)('"%s" of type %s shows the badge %s', (name, type, badge) => {
    expect(pinBadge(name, type)).toBe(badge)
  })
})
