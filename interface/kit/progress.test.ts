import { expect, test } from 'vitest'
import { progressShift } from './progress'

test.each([
  [100, 0],
  [40, -60],
  [0, -100],
  [undefined, -100],
  [null, -100],
  [Number.NaN, -100],
  [140, 0],
  [-5, -100],
])('progress %s shifts the bar by %s per cent', (value, shift) => {
  expect(progressShift(value)).toBe(shift)
})
