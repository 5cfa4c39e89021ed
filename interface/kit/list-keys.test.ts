import { describe, expect, it } from 'vitest'
import { nextIndex, typeAhead } from './list-keys'

describe('nextIndex', () => {
  it.each<[string, number, number | null, number | null]>([
    // key, from, among 4 with wrap, without
    ['ArrowDown', -1, 0, 0],
    ['ArrowUp', -1, 0, 0],
    ['ArrowDown', 1, 2, 2],
    ['ArrowDown', 3, 0, 3],
    ['ArrowUp', 0, 3, 0],
    ['ArrowUp', 2, 1, 1],
    ['Home', 2, 0, 0],
    ['End', 0, 3, 3],
    ['Enter', 1, null, null],
  ])('%s from %i: %s with wrap, %s without', (key, current, wrapped, stopped) => {
    expect(nextIndex(key, current, 4, true)).toBe(wrapped)
    expect(nextIndex(key, current, 4, false)).toBe(stopped)
  })

  it('moves nowhere in an empty list', () => {
    for (const key of ['ArrowDown', 'Home', 'End']) expect(nextIndex(key, -1, 0, false)).toBeNull()
  })
})

describe('typeAhead', () => {
  const texts = ['Kopiér', 'Klip', 'Redo', 'rediger']
  it.each<[string, number, number | null]>([
    ['k', -1, 0],
    ['k', 0, 1],
    ['k', 1, 0],
    ['RE', 2, 3],
    ['redi', -1, 3],
    ['x', -1, null],
    ['', -1, null],
  ])('%j after %i finds %s', (typed, after, expected) => {
    expect(typeAhead(texts, typed, after)).toBe(expected)
  })
})
