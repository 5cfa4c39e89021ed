import { describe, expect, it } from 'vitest'
import { createEntryDelay } from './create-menu'

describe('createEntryDelay', () => {
  it.each([
    [0, 0.03],
    [1, 0.042],
    [3, 0.066],
    [4, 0.078],
    [5, 0.09],
    [6, 0.09],
    [20, 0.09],
  ])('entry %i starts after %d s', (index, seconds) => {
    expect(createEntryDelay(index)).toBeCloseTo(seconds, 10)
  })
})
