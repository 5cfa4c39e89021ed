import { describe, expect, test } from 'vitest'
import { createProject } from '../model/factories'
import { boardGrid } from '../model/geometry'
import {
  controlsWheelZoom,
  ctrlWheelZoom,
  dayFraction,
  deadlineLineX,
  initialViewport,
  minimapTarget,
  nextZoomStep,
  nodeExtent,
  pinnedViewport,
  todayLineX,
  translateExtent,
  viewWindow,
  zoomAbout,
} from './viewport'

describe('initialViewport', () => {
  test.each([
    [undefined, 0.75, { x: 0, y: 0, zoom: 0.75 }],
    [undefined, undefined, { x: 0, y: 0, zoom: 1 }],
    [{ x: 40, y: -30, zoom: 1.5 }, 0.75, { x: 0, y: -30, zoom: 1.5 }],
    [{ x: -200, y: 12, zoom: 3 }, 1, { x: -200, y: 0, zoom: 3 }],
  ])('saved %j with default zoom %s', (saved, defaultZoom, expected) => {
    expect(initialViewport(saved, defaultZoom)).toEqual(expected)
  })
})

describe('nextZoomStep', () => {
  test.each([
    [0.8, 1, 1],
    [1.003, 1, 1.25],
    [1.003, -1, 0.75],
    [1, 1, 1.25],
    [1, -1, 0.75],
    [0.1, -1, 0.1],
    [0.104, -1, 0.104],
    [2, 1, 2],
    [1.996, 1, 1.996],
    [0.3, -1, 0.25],
  ])('from %s in direction %s', (from, direction, expected) => {
    expect(nextZoomStep(from, direction)).toBe(expected)
  })
})

describe('zoomAbout', () => {
  const pane = { width: 1000, height: 600 }

  test('keeps the flow point at the pane centre', () => {
    const view = { x: -800, y: -400, zoom: 1 }
    const next = zoomAbout(view, 2, pane)
    const centre = (v: typeof view) => ({ x: (500 - v.x) / v.zoom, y: (300 - v.y) / v.zoom })
    expect(centre(next)).toEqual(centre(view))
    expect(next.zoom).toBe(2)
  })

  test('zooming out near the corner stays pinned at 0', () => {
    expect(zoomAbout({ x: -10, y: 0, zoom: 1 }, 0.5, pane)).toEqual({ x: 0, y: 0, zoom: 0.5 })
  })

  test('clamps the target and resets to the origin', () => {
    expect(zoomAbout({ x: -300, y: -300, zoom: 1 }, 5, pane, true)).toEqual({ x: 0, y: 0, zoom: 2 })
    expect(zoomAbout({ x: 0, y: 0, zoom: 1 }, 0.01, pane).zoom).toBe(0.1)
  })
})

describe('wheel targets', () => {
  test.each([
    [100, Math.exp(-0.8)],
    [-100, Math.exp(0.8)],
    [0, 1],
  ])('Ctrl+wheel deltaY %s', (delta, factor) => {
    expect(ctrlWheelZoom(1, delta)).toBeCloseTo(factor, 10)
  })

  test.each([
    [500, Math.exp(-0.3)],
    [100, Math.exp(-0.3)],
    [-100, Math.exp(0.3)],
    [-40, Math.exp(0.12)],
  ])('controls wheel delta %s', (delta, factor) => {
    expect(controlsWheelZoom(1, delta)).toBeCloseTo(factor, 10)
  })
})

describe('pinnedViewport', () => {
  test.each([
    [{ x: -5, y: -5, zoom: 1 }, null],
    [{ x: 0.005, y: 0, zoom: 1 }, null],
    [{ x: 30, y: -5, zoom: 0.5 }, { x: 0, y: -5, zoom: 0.5 }],
    [{ x: -30, y: 12, zoom: 2 }, { x: -30, y: 0, zoom: 2 }],
  ])('%j', (view, expected) => {
    expect(pinnedViewport(view)).toEqual(expected)
  })
})

describe('extents', () => {
  test('the translate extent covers the pane when the canvas is smaller', () => {
    expect(translateExtent({ width: 2000, height: 500 }, { width: 1000, height: 600 }, 0.5)).toEqual([
      [0, 0],
      [2000, 1200],
    ])
  })

  test('the node extent keeps cards off the edges', () => {
    expect(nodeExtent({ width: 2000, height: 800 })).toEqual([
      [6, 20],
      [1980, 780],
    ])
  })
})

describe('minimap', () => {
  const box = { left: 100, top: 50, width: 180, height: 116 }
  const canvas = { width: 3600, height: 1160 }
  const pane = { width: 1000, height: 600 }

  test('a click centres its flow point when the canvas allows', () => {
    // the box centre is flow (1800, 580)
    expect(minimapTarget({ x: 190, y: 108 }, box, canvas, pane, 1)).toEqual({ x: 500 - 1800, y: 300 - 580, zoom: 1 })
  })

  test.each([
    [{ x: 100, y: 50 }, { x: 0, y: 0 }],
    [{ x: 280, y: 166 }, { x: 1000 - 3600, y: 600 - 1160 }],
  ])('a click in the corner %j stops at the canvas edge', (point, expected) => {
    expect(minimapTarget(point, box, canvas, pane, 1)).toEqual({ ...expected, zoom: 1 })
  })

  test('a canvas smaller than the pane keeps the view at 0', () => {
    expect(minimapTarget({ x: 280, y: 166 }, box, canvas, pane, 0.1)).toEqual({ x: 0, y: 0, zoom: 0.1 })
  })

  test('the window is the visible part of the flow', () => {
    expect(viewWindow({ x: -200, y: -100, zoom: 0.5 }, pane)).toEqual({ left: 400, top: 200, width: 2000, height: 1200 })
  })
})

describe('today and deadline lines', () => {
  const project = createProject('Test', '2025-03-03', '2025-03-16')
  project.board.resolution = 'day'
  const grid = boardGrid(project)

  test.each([
    ['00:00:00', 0],
    ['12:00:00', 0.5],
    ['18:00:00', 0.75],
    ['23:59:59', 86_399 / 86_400],
  ])('the day fraction at %s', (time, fraction) => {
    expect(dayFraction(new Date(`2025-03-05T${time}`))).toBeCloseTo(fraction, 10)
  })

  test('today stands in its column at the fraction of the day, scaled and panned', () => {
    // 5 March is the third column: its left edge at 480
    expect(todayLineX(grid, '2025-03-05', 0, { x: 0, y: 0, zoom: 1 })).toBe(480)
    expect(todayLineX(grid, '2025-03-05', 0.5, { x: -100, y: 0, zoom: 0.5 })).toBe(-100 + (480 + 120) * 0.5)
  })

  test('a hidden weekend day stands in the next visible column', () => {
    const workdays = { ...project, board: { ...project.board, weekends: false } }
    // Saturday 8 March: after five workdays
    expect(todayLineX(boardGrid(workdays), '2025-03-08', 0.25, { x: 0, y: 0, zoom: 1 })).toBe(5 * 240 + 60)
  })

  test('the deadline line is the right edge of the last day', () => {
    expect(deadlineLineX(grid, project.end, { x: 0, y: 0, zoom: 1 })).toBe(14 * 240)
    expect(deadlineLineX(grid, project.end, { x: -40, y: 0, zoom: 2 })).toBe(-40 + 14 * 240 * 2)
  })
})
