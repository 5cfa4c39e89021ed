import { describe, expect, it } from 'vitest'
import { FluidInput, fluidGridSize, introEase, pixelRatio, presets, resolveParams, slatLayout } from './params'

describe('resolveParams', () => {
  it.each(['swell', 'tide', 'storm', 'signal'] as const)('preset %s selects its row', (preset) => {
    expect(resolveParams({ preset })).toMatchObject(presets[preset])
  })

  it.each([
    ['an unknown key draws as swell', { preset: 'sturm' }, 'stretch', 0],
    ['0 overrides the preset', { preset: 'tide', stretch: 0 }, 'stretch', 0],
    ['null keeps the preset', { preset: 'tide', stretch: null }, 'stretch', 0.12],
    ['absent keeps the preset', { preset: 'storm' }, 'speed', 1.6],
    ['a negative number overrides', { speed: -1 }, 'speed', -1],
  ] as const)('%s', (_name, props, key, expected) => {
    expect(resolveParams(props)[key]).toBe(expected)
  })

  it('fills the defaults of the other props', () => {
    expect(resolveParams({})).toMatchObject({
      slatWidth: 10, slatHeight: 25, gap: 3, roundness: 0.75, interactive: true, cursorStrength: 1, cursorSize: 40,
      swirl: 0, trail: 1.4, lean: 0, intro: true, introDuration: 1.5, paused: false,
    })
  })
})

describe('pixelRatio', () => {
  it.each([
    [1440, 940, 1, 1],
    [1440, 940, 0, 1],
    [1440, 940, undefined, 1],
    [1440, 940, 2, Math.sqrt(4_500_000 / (1440 * 940))],
    [800, 600, 3, 2],
    [3000, 2000, 2, Math.sqrt(0.75)],
  ])('%s × %s at %s gives %s', (width, height, dpr, expected) => {
    expect(pixelRatio(width, height, dpr)).toBeCloseTo(expected, 6)
  })

  it('keeps a 3000 × 2000 element at 2598 × 1732 device pixels', () => {
    const ratio = pixelRatio(3000, 2000, 2)
    expect([Math.floor(3000 * ratio), Math.floor(2000 * ratio)]).toEqual([2598, 1732])
    expect(pixelRatio(1440, 940, 2)).toBeCloseTo(1.823, 3)
  })
})

describe('slatLayout', () => {
  it.each([
    ['the defaults on 1440 × 940', [1440, 940, 10, 25, 3], { columns: 112, rows: 35, originX: -6.5, originY: -18.5, tiltLimit: 0.42 }],
    ['a 0 × 0 element counted as 1 × 1', [1, 1, 10, 25, 3], { columns: 2, rows: 2 }],
    ['the 2048 limit leaves equal margins', [2100, 100, 1, 25, 0], { columns: 2048, originX: 26 }],
    ['clamped slat sizes and gap', [100, 100, 0, 1000, -5], { slatWidth: 1, slatHeight: 240, gap: 0 }],
    ['a wide gap keeps the tilt limit at 0.42', [100, 100, 64, 240, 64], { tiltLimit: 0.42 }],
  ] as const)('%s', (_name, [width, height, w, h, g], expected) => {
    expect(slatLayout(width, height, w, h, g)).toMatchObject(expected)
  })

  it('limits the tilt of tall narrow slats by their neighbours', () => {
    // (1.5 × 4 − 0.5 × 4) / (0.5 × 240) = 1/30, far below 0.42.
    expect(slatLayout(100, 100, 4, 240, 0).tiltLimit).toBeCloseTo(Math.asin(1 / 30), 9)
  })
})

describe('introEase', () => {
  it.each([
    [0, 0],
    [0.25, 0.0625],
    [0.5, 0.5],
    [0.75, 0.9375],
    [1, 1],
    [3, 1],
  ])('%s eases to %s', (progress, expected) => {
    expect(introEase(progress)).toBeCloseTo(expected, 9)
  })
})

describe('fluidGridSize', () => {
  it.each([
    [1440, 940, 16384, { width: 147, height: 96 }],
    [1400, 940, 16384, { width: 143, height: 96 }],
    [800, 400, 16384, { width: 192, height: 96 }],
    [400, 800, 16384, { width: 96, height: 192 }],
    [10, 1000, 16384, { width: 96, height: 2048 }],
    [1000, 900, 16384, { width: 107, height: 96 }],
    [960, 1000, 16384, { width: 96, height: 100 }],
    // Extreme aspects are capped at 2048 and by the device's texture limit.
    [3000, 2, 16384, { width: 2048, height: 96 }],
    [3000, 2, 1024, { width: 1024, height: 96 }],
    [100, 9000, 512, { width: 96, height: 512 }],
  ])('%s × %s (max texture %s) gives %o', (width, height, max, expected) => {
    expect(fluidGridSize(width, height, max)).toEqual(expected)
  })

  it('rounds a half up', () => {
    expect(fluidGridSize(193, 192, 4096)).toEqual({ width: 97, height: 96 })
    expect(fluidGridSize(192, 193, 4096)).toEqual({ width: 96, height: 97 })
  })
})

describe('FluidInput', () => {
  it('records the first move only, then queues moves relative to the last position', () => {
    const input = new FluidInput()
    expect(input.move(100, 50, 400, 200, 1.4, 0)).toBe(false)
    expect(input.queue).toEqual([])
    expect(input.move(120, 40, 400, 200, 1.4, 10)).toBe(true)
    expect(input.queue).toEqual([{ u: 0.3, v: 0.8, du: 0.1, dv: 0.05, angle: null }])
    // Not moved: nothing queued.
    expect(input.move(120, 40, 400, 200, 1.4, 20)).toBe(false)
    input.untrack()
    expect(input.move(300, 100, 400, 200, 1.4, 30)).toBe(false)
    expect(input.take()).toHaveLength(1)
    expect(input.queue).toEqual([])
  })

  it('keeps the newest 33 of 40 moves', () => {
    const input = new FluidInput()
    for (let i = 0; i <= 40; i++) input.move(i, 0, 400, 200, 1.4, i)
    expect(input.queue).toHaveLength(33)
    expect(input.queue[0].u).toBeCloseTo(8 / 400)
    expect(input.queue[32].u).toBeCloseTo(40 / 400)
  })

  it('turns each burst by the golden angle', () => {
    const input = new FluidInput()
    input.press(200, 100, 400, 200, 1.4, 0)
    input.press(200, 100, 400, 200, 1.4, 0)
    expect(input.queue.map((entry) => entry.angle)).toEqual([2.39996, 4.79992])
    expect(input.queue[0]).toMatchObject({ u: 0.5, v: 0.5, du: 0, dv: 0 })
  })

  it.each([
    [0.05, 1500],
    [1.4, 7000],
    [10, 50000],
  ])('trail %s stays active %s ms after the last input', (trail, window) => {
    const input = new FluidInput()
    input.press(0, 0, 10, 10, trail, 1000)
    expect(input.active(1000 + window - 1)).toBe(true)
    expect(input.active(1000 + window)).toBe(false)
  })
})
