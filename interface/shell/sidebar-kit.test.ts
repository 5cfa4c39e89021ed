import { describe, expect, it } from 'vitest'
import { hoverHintPosition } from './sidebar-kit'

describe('hoverHintPosition', () => {
  it.each([
    ['a plain anchor: left as it is, 46 px above', { left: 120, top: 700 }, 1400, { left: 120, top: 654 }],
    ['near the right edge: held 190 px inside', { left: 1350, top: 700 }, 1400, { left: 1210, top: 654 }],
    ['near the top edge: held 8 px down', { left: 120, top: 30 }, 1400, { left: 120, top: 8 }],
    ['a window narrower than 198 px: the 8 px floor wins', { left: 150, top: 300 }, 150, { left: 8, top: 254 }],
    ['left of the window: held 8 px in', { left: -20, top: 300 }, 1400, { left: 8, top: 254 }],
  ])('%s', (_, box, innerWidth, expected) => {
    expect(hoverHintPosition(box, innerWidth)).toEqual(expected)
  })
})
