import { describe, expect, it } from 'vitest'
import {
  bandOpacity,
  bandScale,
  effectiveDistances,
  glyphPose,
  pullProgress,
  resist,
  statusForDistance,
  wheelAccumulate,
  wheelIgnored,
  type WheelContext,
} from './pull-to-refresh-curve'

describe('effectiveDistances', () => {
  it.each([
    ['defaults', [undefined, undefined, undefined], { threshold: 76, maxPull: 132, hold: 68 }],
    ['threshold below 24 acts as 24', [10, 132, 68], { threshold: 24, maxPull: 132, hold: 24 }],
    ['maxPull below T + 24 acts as T + 24', [76, 50, 68], { threshold: 76, maxPull: 100, hold: 68 }],
    ['hold above T rests at T', [76, 132, 90], { threshold: 76, maxPull: 132, hold: 76 }],
    ['negative hold rests at 0', [76, 132, -5], { threshold: 76, maxPull: 132, hold: 0 }],
    ['everything clamped at once', [0, 0, 100], { threshold: 24, maxPull: 48, hold: 24 }],
  ] as const)('%s', (_, args, expected) => {
    expect(effectiveDistances(...args)).toEqual(expected)
  })
})

describe('resist', () => {
  it.each([
    [0, 0],
    [-40, 0],
    [50, 132 * (1 - Math.exp(-50 / 132))],
    [1000, 132 * (1 - Math.exp(-1000 / 132))],
  ])('raw %d', (raw, expected) => {
    expect(resist(raw, 132)).toBeCloseTo(expected, 9)
  })

  it('reaches the default threshold at about 113 px and never the maximum', () => {
    expect(resist(112, 132)).toBeLessThan(76)
    expect(resist(114, 132)).toBeGreaterThan(76)
    expect(resist(1e6, 132)).toBeLessThanOrEqual(132)
    expect(resist(600, 132)).toBeLessThan(132)
  })

  it('grows monotonically and more slowly than the finger', () => {
    let last = 0
    for (let raw = 5; raw <= 400; raw += 5) {
      const d = resist(raw, 132)
      expect(d).toBeGreaterThan(last)
      expect(d).toBeLessThan(raw)
      last = d
    }
  })
})

describe('derived values', () => {
  it.each([
    [-5, 0, 0, 0.86],
    [0, 0, 0, 0.86],
    [5, 5 / 76, 0.225, 0.86 + (0.14 * 5) / 76],
    [10, 10 / 76, 0.45, 0.86 + (0.14 * 10) / 76],
    [43, 43 / 76, 0.45 + (0.55 * 33) / 66, 0.86 + (0.14 * 43) / 76],
    [76, 1, 1, 1],
    [120, 1, 1, 1],
  ])('distance %d', (d, progress, opacity, scale) => {
    expect(pullProgress(d, 76)).toBeCloseTo(progress, 9)
    expect(bandOpacity(d, 76)).toBeCloseTo(opacity, 9)
    expect(bandScale(d, 76)).toBeCloseTo(scale, 9)
  })

  it.each([
    [0, { y: -7, rotate: -10, scaleY: 0.68 }],
    [0.55, { y: -7 + 3.85, rotate: -4.5, scaleY: 1.1 }],
    [1, { y: 0, rotate: 0, scaleY: 0.92 }],
  ])('glyph pose at progress %d', (p, pose) => {
    const got = glyphPose(p)
    expect(got.y).toBeCloseTo(pose.y, 9)
    expect(got.rotate).toBeCloseTo(pose.rotate, 9)
    expect(got.scaleY).toBeCloseTo(pose.scaleY, 9)
  })

  it('is ready from the threshold on', () => {
    expect([statusForDistance(75.9, 76), statusForDistance(76, 76)]).toEqual(['pulling', 'ready'])
  })
})

describe('wheel', () => {
  it.each([
    ['pixels upward grow the pull', 0, -30, 0, 30],
    ['lines count 16 px', 0, -3, 1, 48],
    ['pages count as pixels', 0, -2, 2, 2],
    ['downward steps shrink it', 50, 20, 0, 30],
    ['never below zero', 10, 40, 0, 0],
  ])('%s', (_, acc, deltaY, mode, expected) => {
    expect(wheelAccumulate(acc, deltaY, mode)).toBe(expected)
  })

  const base: WheelContext = {
    ctrlKey: false, deltaX: 0, deltaY: -20, blocked: false, atTop: true, insideField: false, accumulated: 0,
  }
  it.each([
    ['an upward turn at the top pulls', {}, false],
    ['Ctrl held', { ctrlKey: true }, true],
    ['disabled or busy', { blocked: true }, true],
    ['scrolled down', { atTop: false }, true],
    ['mostly sideways', { deltaX: -30 }, true],
    ['over an input, menu or dialog', { insideField: true }, true],
    ['an ordinary scroll down', { deltaY: 20 }, true],
    ['a downward step during a pull', { deltaY: 20, accumulated: 40 }, false],
  ])('%s', (_, patch, ignored) => {
    expect(wheelIgnored({ ...base, ...patch })).toBe(ignored)
  })
})
