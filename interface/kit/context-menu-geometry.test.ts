import { describe, expect, it } from 'vitest'
import {
  beyondTolerance,
  keyboardAnchor,
  menuKeyTarget,
  placeMenu,
  revealClip,
  revealInsets,
  revealOrigin,
  typeAheadMatch,
} from './context-menu-geometry'

const viewport = { width: 800, height: 600 }
const panel = { width: 240, height: 200 }

describe('placeMenu', () => {
  it.each([
    ['middle of the window', { x: 300, y: 200 }, { x: 300, y: 200 }],
    ['3 px from the right edge', { x: 797, y: 200 }, { x: 552, y: 200 }],
    ['near the bottom edge', { x: 300, y: 590 }, { x: 300, y: 392 }],
    ['bottom-right corner', { x: 799, y: 599 }, { x: 552, y: 392 }],
    ['at the left edge', { x: 2, y: 200 }, { x: 8, y: 200 }],
    ['at the top edge', { x: 300, y: 0 }, { x: 300, y: 8 }],
    ['top-left corner, outside the window', { x: -20, y: -5 }, { x: 8, y: 8 }],
    ['exactly at the margin', { x: 8, y: 8 }, { x: 8, y: 8 }],
    ['exactly where the panel just fits', { x: 552, y: 392 }, { x: 552, y: 392 }],
  ])('%s', (_, point, expected) => {
    expect(placeMenu(point, panel, viewport)).toEqual(expected)
  })

  it('pins a panel larger than the window 8 px from the left and top', () => {
    expect(placeMenu({ x: 400, y: 300 }, { width: 900, height: 700 }, viewport)).toEqual({ x: 8, y: 8 })
  })
})

describe('revealOrigin', () => {
  it.each([
    ['at the pointer when the panel opens there', { x: 300, y: 200 }, { x: 300, y: 200 }, { x: 12, y: 12 }],
    ['inside the point when the panel was pushed left', { x: 797, y: 200 }, { x: 552, y: 200 }, { x: 228, y: 12 }],
    ['inside the point when pushed up', { x: 300, y: 590 }, { x: 300, y: 392 }, { x: 12, y: 188 }],
    ['somewhere in the middle', { x: 700, y: 500 }, { x: 552, y: 392 }, { x: 148, y: 108 }],
    ['kept 12 px in from a point left of the panel', { x: -20, y: -5 }, { x: 8, y: 8 }, { x: 12, y: 12 }],
  ])('%s', (_, point, placed, expected) => {
    expect(revealOrigin(point, placed, panel)).toEqual(expected)
  })

  it('stays at 12 px for a panel narrower than two insets', () => {
    expect(revealOrigin({ x: 50, y: 50 }, { x: 0, y: 0 }, { width: 20, height: 10 })).toEqual({ x: 12, y: 12 })
  })
})

describe('reveal window', () => {
  it.each([
    ['top-left origin', { x: 12, y: 12 }, { top: 4, right: 220, bottom: 180, left: 4 }],
    ['right-hand origin', { x: 228, y: 12 }, { top: 4, right: 4, bottom: 180, left: 220 }],
    ['bottom-right origin', { x: 228, y: 188 }, { top: 180, right: 4, bottom: 4, left: 220 }],
    ['middle', { x: 120, y: 100 }, { top: 92, right: 112, bottom: 92, left: 112 }],
  ])('%s', (_, origin, insets) => {
    const i = revealInsets(origin, panel)
    expect(i).toEqual(insets)
    // the window is always 16 px square when the panel is large enough
    expect(panel.width - i.left - i.right).toBe(16)
    expect(panel.height - i.top - i.bottom).toBe(16)
  })

  it('never gives negative insets on a tiny panel', () => {
    expect(revealInsets({ x: 12, y: 12 }, { width: 10, height: 10 })).toEqual({ top: 4, right: 0, bottom: 0, left: 4 })
  })

  it('renders as an inset clip with a 10 px rounding', () => {
    expect(revealClip({ x: 12, y: 12 }, panel)).toBe('inset(4px 220px 180px 4px round 10px)')
  })
})

describe('keyboardAnchor', () => {
  it.each([
    ['a wide trigger', { left: 100, top: 50, width: 300, height: 40 }, { x: 124, y: 70 }],
    ['a narrow trigger', { left: 10, top: 0, width: 30, height: 20 }, { x: 25, y: 10 }],
  ])('%s', (_, rect, expected) => {
    expect(keyboardAnchor(rect)).toEqual(expected)
  })
})

describe('beyondTolerance', () => {
  it.each([
    [{ x: 10, y: 0 }, false],
    [{ x: 6, y: 8 }, false],
    [{ x: 11, y: 0 }, true],
    [{ x: 8, y: 8 }, true],
  ])('moving by %o cancels: %s', (delta, expected) => {
    expect(beyondTolerance({ x: 100, y: 100 }, { x: 100 + delta.x, y: 100 + delta.y })).toBe(expected)
  })
})

describe('menuKeyTarget', () => {
  it.each([
    ['ArrowDown', -1, 0],
    ['ArrowUp', -1, 0],
    ['ArrowDown', 1, 2],
    ['ArrowDown', 3, 0],
    ['ArrowUp', 0, 3],
    ['Home', 2, 0],
    ['End', 0, 3],
    ['a', 1, null],
  ])('%s from %i among 4 goes to %s', (key, current, expected) => {
    expect(menuKeyTarget(key, current, 4)).toBe(expected)
  })

  it('does nothing without entries', () => {
    expect(menuKeyTarget('ArrowDown', -1, 0)).toBeNull()
    expect(menuKeyTarget('End', -1, 0)).toBeNull()
  })
})

describe('typeAheadMatch', () => {
  const texts = ['  Kopiér', 'Klip', 'Redo', 'Rediger', 'Indsæt']
  it.each([
    ['r', 2],
    ['re', 2],
    ['redi', 3],
    ['k', 0],
    ['kl', 1],
    ['i', 4],
    ['x', -1],
    ['', -1],
  ])('prefix %j matches %i', (prefix, expected) => {
    expect(typeAheadMatch(texts, prefix)).toBe(expected)
  })
})
