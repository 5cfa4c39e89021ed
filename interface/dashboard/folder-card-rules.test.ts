import { describe, expect, it } from 'vitest'
import { countLabel, fanPose, spreadPose, tabStep } from './folder-card-rules'

const poses = (n: number) => Array.from({ length: n }, (_, i) => fanPose(i, n))
const round = (value: number) => Math.round(value * 1000) / 1000

describe('fanPose', () => {
  const cases: [number, { x: number[]; y: number[]; rotate: number[]; scale: number[]; opacity: number[]; zIndex: number[] }][] = [
    [1, { x: [0], y: [-8], rotate: [0], scale: [1.04], opacity: [1], zIndex: [10] }],
    [2, { x: [-22, 22], y: [-4, -4], rotate: [-3, 3], scale: [0.88, 0.88], opacity: [0.58, 0.58], zIndex: [9.5, 9.5] }],
    [3, { x: [-44, 0, 44], y: [0, -8, 0], rotate: [-6, 0, 6], scale: [0.95, 1.04, 0.95], opacity: [0.78, 1, 0.78], zIndex: [9, 10, 9] }],
    [
      4,
      { x: [-66, -22, 22, 66], y: [4, -4, -4, 4], rotate: [-9, -3, 3, 9], scale: [0.88, 0.88, 0.88, 0.88], opacity: [0.58, 0.58, 0.58, 0.58], zIndex: [8.5, 9.5, 9.5, 8.5] },
    ],
    [
      5,
      { x: [-88, -44, 0, 44, 88], y: [8, 0, -8, 0, 8], rotate: [-12, -6, 0, 6, 12], scale: [0.88, 0.95, 1.04, 0.95, 0.88], opacity: [0.58, 0.78, 1, 0.78, 0.58], zIndex: [8, 9, 10, 9, 8] },
    ],
  ]
  it.each(cases)('poses %i previews', (n, expected) => {
    const got = poses(n)
    for (const key of Object.keys(expected) as (keyof typeof expected)[]) {
      expect(got.map((pose) => round(pose[key]) + 0), key).toEqual(expected[key])
    }
  })
})

describe('spreadPose', () => {
  it('spreads the five-preview fan', () => {
    const spread = poses(5).map(spreadPose)
    expect(spread.map((pose) => round(pose.x))).toEqual([-123.2, -61.6, 0, 61.6, 123.2])
    expect(spread.map((pose) => pose.y)).toEqual([0, -8, -16, -8, 0])
    expect(spread.map((pose) => round(pose.rotate))).toEqual([-15.6, -7.8, 0, 7.8, 15.6])
    expect(spread.map((pose) => round(pose.scale))).toEqual([0.898, 0.969, 1.061, 0.969, 0.898])
    expect(spread.map((pose) => round(pose.opacity))).toEqual([0.76, 0.96, 1, 0.96, 0.76])
    expect(spread.map((pose) => pose.zIndex)).toEqual([8, 9, 10, 9, 8])
  })
})

describe('countLabel', () => {
  it.each([
    [1, 'projekt', '1 projekt'],
    [3, 'projekt', '3 projekter'],
    [0, 'projekt', '0 projekter'],
    [1, undefined, '1 file'],
    [2, undefined, '2 files'],
    [2, 'note', '2 notes'],
  ] as const)('%i with %s', (count, noun, expected) => {
    expect(countLabel(count, noun)).toBe(expected)
  })
})

describe('tabStep', () => {
  const list = ['close', 'tile-1', 'tile-2']
  it.each([
    ['Tab on the last wraps to the first', 'tile-2', false, 'close'],
    ['Shift+Tab on the first wraps to the last', 'close', true, 'tile-2'],
    ['Tab in the middle is left to the web view', 'tile-1', false, null],
    ['Shift+Tab on the last is left to the web view', 'tile-2', true, null],
    ['Tab from outside the cycle is left to the web view', null, false, null],
  ] as const)('%s', (_, current, shift, expected) => {
    expect(tabStep(list, current, shift)).toBe(expected)
  })
  it('does nothing without focusables', () => {
    expect(tabStep([], null, false)).toBeNull()
  })
})
