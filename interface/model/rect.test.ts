import { describe, expect, it } from 'vitest'
import { contains, overlaps, type Rect } from './rect'

const box = (x: number, y: number, width = 10, height = 10): Rect => ({ x, y, width, height })

describe('overlaps', () => {
  it.each<[string, Rect, number, boolean]>([
    ['shared area', box(5, 5), 0, true],
    ['touching edges', box(10, 0), 0, false],
    ['touching corners', box(10, 10), 0, false],
    ['apart', box(20, 0), 0, false],
    ['one margin apart', box(22, 0), 12, false],
    ['nearer than the margin', box(21, 0), 12, true],
    ['inside', box(2, 2, 2, 2), 0, true],
  ])('%s', (_name, other, margin, expected) => {
    expect(overlaps(box(0, 0), other, margin)).toBe(expected)
    expect(overlaps(other, box(0, 0), margin)).toBe(expected)
  })
})

describe('contains', () => {
  it.each<[string, Rect, boolean]>([
    ['itself', box(0, 0), true],
    ['a rectangle on its edges', box(0, 0, 10, 1), true],
    ['one sticking out right', box(1, 0), false],
    ['one sticking out above', box(0, -1), false],
    ['a larger one', box(-1, -1, 12, 12), false],
  ])('%s', (_name, inner, expected) => {
    expect(contains(box(0, 0), inner)).toBe(expected)
  })
})
