import { describe, expect, it } from 'vitest'
import {
  chooseSide,
  chosenIndex,
  innerRadius,
  keyHighlight,
  measures,
  openingHighlight,
  optionText,
  placeGlideMenu,
  popOutDuration,
  rowAt,
  toRecord,
} from './glide-select-logic'
import { typeAhead } from './list-keys'

describe('measures', () => {
  it.each([
    ['sm', 28, 26, 12],
    ['md', 32, 30, 13],
    ['lg', 44, 40, 14],
    ['xl', 32, 30, 13],
  ])('%s', (size, chip, row, font) => {
    expect(measures(size)).toEqual({ chip, row, font })
  })

  it('derives the inner radius and the pop-out time', () => {
    expect([innerRadius(10), innerRadius(12), innerRadius(5)]).toEqual([6, 8, 3])
    expect([popOutDuration(180), popOutDuration(100), popOutDuration(0)]).toEqual([120, 67, 0])
  })
})

describe('chooseSide', () => {
  const limits = { top: 0, bottom: 600 }
  it.each([
    ['room below', 'bottom', { top: 100, bottom: 132 }, 'bottom'],
    ['trigger near the bottom', 'bottom', { top: 500, bottom: 532 }, 'top'],
    ['exactly fits below', 'bottom', { top: 362, bottom: 394 }, 'bottom'],
    ['one pixel short below', 'bottom', { top: 363, bottom: 395 }, 'top'],
    ['room above', 'top', { top: 400, bottom: 432 }, 'top'],
    ['trigger near the top', 'top', { top: 100, bottom: 132 }, 'bottom'],
    ['neither side fits, preferred bottom: flips once', 'bottom', { top: 50, bottom: 82 }, 'top'],
    ['neither side fits, preferred top: flips once', 'top', { top: 50, bottom: 82 }, 'bottom'],
  ] as const)('%s', (_, placement, trigger, side) => {
    const menuHeight = trigger.top === 50 ? 580 : 200
    expect(chooseSide(placement, trigger, menuHeight, limits)).toBe(side)
  })

  it('uses the limits of the containing dialog', () => {
    expect(chooseSide('bottom', { top: 300, bottom: 332 }, 200, { top: 100, bottom: 500 })).toBe('top')
    expect(chooseSide('top', { top: 300, bottom: 332 }, 200, { top: 100, bottom: 500 })).toBe('bottom')
  })
})

describe('placeGlideMenu', () => {
  const trigger = { top: 100, bottom: 132, left: 50, right: 250, width: 200 }
  it.each([
    ['below, left aligned', 'bottom', 'left', { top: 138, left: 50, minWidth: 200, origin: 'top left' }],
    ['above, left aligned', 'top', 'left', { top: -12, left: 50, minWidth: 200, origin: 'bottom left' }],
    ['below, right aligned', 'bottom', 'right', { top: 138, left: 10, minWidth: 200, origin: 'top right' }],
  ] as const)('%s', (_, side, align, expected) => {
    expect(placeGlideMenu(side, align, trigger, { top: 0, left: 0 }, { width: 240, height: 106 })).toEqual(expected)
  })

  it('is relative to a dialog container and never narrower than the trigger', () => {
    const placed = placeGlideMenu('bottom', 'right', trigger, { top: 40, left: 30 }, { width: 176, height: 90 })
    expect(placed).toEqual({ top: 98, left: 20, minWidth: 200, origin: 'top right' })
  })
})

describe('rowAt', () => {
  it.each([
    [99.5, null],
    [100, 0],
    [130.9, 0],
    [131, 1],
    [100 + 31 * 4 - 0.1, 3],
    [100 + 31 * 4, null],
  ])('y %d → %s', (y, row) => {
    expect(rowAt(y, 100, 31, 4)).toBe(row)
  })
})

describe('keyHighlight', () => {
  it.each([
    ['ArrowDown with none highlighted picks the chosen row', 'ArrowDown', null, 2, 2],
    ['ArrowUp with none highlighted and none chosen picks the first', 'ArrowUp', null, -1, 0],
    ['ArrowDown moves down', 'ArrowDown', 1, 2, 2],
    ['ArrowDown on the last row stays', 'ArrowDown', 3, 0, 3],
    ['ArrowUp on the first row stays', 'ArrowUp', 0, 3, 0],
    ['Home', 'Home', 2, 2, 0],
    ['End', 'End', 0, 0, 3],
    ['other keys do not move', 'x', 1, 0, null],
  ] as const)('%s', (_, key, highlighted, chosen, expected) => {
    expect(keyHighlight(key, highlighted, chosen, 4)).toBe(expected)
  })
})

describe('typeAhead', () => {
  const formats = ['PNG · Billede', 'PDF · Dokument', 'Projekt · Alle data', 'CSV · Opgaveliste']
  it('cycles through the options that start with the key', () => {
    let current = 0
    const seen: (number | null)[] = []
    for (let i = 0; i < 3; i++) {
      const next = typeAhead(formats, 'p', current)
      seen.push(next)
      current = next ?? current
    }
    expect(seen).toEqual([1, 2, 0])
  })

  it.each([
    ['upper-case key', 'C', 0, 3],
    ['wraps round to the current row itself', 'c', 3, 3],
    ['no match', 'z', 1, null],
  ])('%s', (_, key, current, expected) => {
    expect(typeAhead(formats, key, current)).toBe(expected)
  })
})

describe('options', () => {
  it('treats a string as value and label and finds the chosen row', () => {
    const options = ['a', { value: 'b', label: 'Bee', tag: '2x' }].map(toRecord)
    expect(options[0]).toEqual({ value: 'a', label: 'a' })
    expect(chosenIndex(options, 'b')).toBe(1)
    expect(chosenIndex(options, 'Bee')).toBe(-1)
    expect(optionText({ value: 'v', label: 42 })).toBe('v')
  })

  it.each([
    [2, false, 2],
    [-1, true, 0],
    [-1, false, null],
    [-1, true, null, 0],
  ])('opening highlight for chosen %i, by key %s', (chosen, byKey, expected, count = 3) => {
    expect(openingHighlight(chosen, byKey, count)).toBe(expected)
  })
})
