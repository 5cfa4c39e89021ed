import { describe, expect, it } from 'vitest'
import { revealShift } from './frozen-band'

describe('revealShift: how far the view moves to show a focused control', () => {
  // The visible span is 100..500 on every row.
  it.each([
    ['inside: no move', 120, 200, 0],
    ['touching both edges: no move', 100, 500, 0],
    ['partly before the start: back by the hidden part', 80, 200, -20],
    ['wholly before the start', -300, -200, -400],
    ['partly beyond the end: on by the hidden part', 450, 540, 40],
    ['wholly beyond the end', 900, 950, 450],
    ['larger than the view, starting inside: its start goes to the edge, no further', 300, 900, 200],
    ['larger than the view, starting before: its start is shown', 50, 900, -50],
  ])('%s', (_name, start, end, shift) => {
    expect(revealShift(start, end, 100, 500)).toBe(shift)
  })
})
