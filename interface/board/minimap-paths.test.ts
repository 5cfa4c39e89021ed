import { describe, expect, it } from 'vitest'
import { pathsByFill, roundedRectPath } from './minimap-paths'

describe('roundedRectPath', () => {
  it.each([
    ['rounds each corner by the radius', { x: 10, y: 20, width: 100, height: 60 }, 12, 'M22 20h76a12 12 0 0 1 12 12v36a12 12 0 0 1 -12 12h-76a12 12 0 0 1 -12 -12v-36a12 12 0 0 1 12 -12z'],
    ['keeps the radius within half the shorter side', { x: 0, y: 0, width: 100, height: 10 }, 12, 'M5 0h90a5 5 0 0 1 5 5v0a5 5 0 0 1 -5 5h-90a5 5 0 0 1 -5 -5v0a5 5 0 0 1 5 -5z'],
    ['draws square corners at radius 0', { x: 1.25, y: 2, width: 3, height: 4 }, 0, 'M1.3 2h3a0 0 0 0 1 0 0v4a0 0 0 0 1 0 0h-3a0 0 0 0 1 0 0v-4a0 0 0 0 1 0 0z'],
  ])('%s', (_, rect, radius, d) => {
    expect(roundedRectPath(rect, radius)).toBe(d)
  })
})

describe('pathsByFill', () => {
  it('joins the shapes of each fill into one path, fills in order of first use', () => {
    const items = [
      { id: 'a', fill: 'var(--task-sage)', x: 0 },
      { id: 'b', fill: 'var(--task-blue)', x: 100 },
      { id: 'c', fill: 'var(--task-sage)', x: 200 },
    ]
    const rectOf = (item: (typeof items)[number]) => ({ x: item.x, y: 0, width: 50, height: 40 })
    const paths = pathsByFill(items, (item) => item.fill, (item) => roundedRectPath(rectOf(item), 12))
    expect(paths.map((path) => path.fill)).toEqual(['var(--task-sage)', 'var(--task-blue)'])
    expect(paths[0].d).toBe(roundedRectPath(rectOf(items[0]), 12) + roundedRectPath(rectOf(items[2]), 12))
    expect(paths[1].d).toBe(roundedRectPath(rectOf(items[1]), 12))
  })
})
