import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { continueStartupAnimations, displayFont, fetchDisplayFont, keepStartupAnimations, startupDelay, waitForFont } from './startup'

describe('startup delay', () => {
  test.each([
    [true, 650],
    [false, 1250],
  ])('onboarded %s waits %i ms', (onboarded, ms) => {
    expect(startupDelay(onboarded)).toBe(ms)
  })
})

describe('waitForFont', () => {
  beforeEach(() => {
    vi.useFakeTimers()
  })
  afterEach(() => {
    vi.useRealTimers()
  })

  const settledAfter = async (fonts: Pick<FontFaceSet, 'load'> | undefined, ms: number) => {
    let settled = false
    void waitForFont(fonts, displayFont, 3000).then(() => {
      settled = true
    })
    await vi.advanceTimersByTimeAsync(ms)
    return settled
  }

  const never = { load: () => new Promise<FontFace[]>(() => {}) }
  const rejecting = { load: () => Promise.reject(new Error('network')) }
  const throwing = {
    load: () => {
      throw new SyntaxError('bad font description')
    },
  }
  const loaded = { load: () => Promise.resolve([] as FontFace[]) }

  test.each([
    ['a font that loads', loaded, 0, true],
    ['a font that fails', rejecting, 0, true],
    ['a font description the browser refuses', throwing, 0, true],
    ['no font interface at all', undefined, 0, true],
    ['a font that never settles, before the limit', never, 2999, false],
    ['a font that never settles, at the limit', never, 3000, true],
  ])('%s', async (_name, fonts, ms, expected) => {
    expect(await settledAfter(fonts, ms)).toBe(expected)
  })

  test('asks for the display font', async () => {
    const load = vi.fn(() => Promise.resolve([] as FontFace[]))
    await waitForFont({ load })
    expect(load).toHaveBeenCalledWith('500 16px "Cal Sans"')
  })
})

describe('the page document hands its start-up animations over', () => {
  const animation = (animationName: string, startTime: number | null) => ({ animationName, startTime }) as unknown as Animation

  test('React’s start-up animations take the start times of the ones they replace; others are left alone', () => {
    const page = [animation('startup-shimmer', 120), animation('startup-breathe', 95), animation('card-pop', 40)]
    keepStartupAnimations({ getAnimations: () => page })
    const shimmer = animation('startup-shimmer', 900)
    const track = animation('startup-breathe', 900)
    const other = animation('card-pop', 900)
    let asked: unknown
    continueStartupAnimations({
      getAnimations: (options) => {
        asked = options
        return [shimmer, track, other]
      },
    })
    expect(asked).toEqual({ subtree: true })
    expect([shimmer.startTime, track.startTime, other.startTime]).toEqual([120, 95, 900])
  })

  test('without the animation interface nothing happens', () => {
    expect(() => keepStartupAnimations({})).not.toThrow()
    expect(() => continueStartupAnimations({})).not.toThrow()
  })
})

describe('fetchDisplayFont', () => {
  function page(readyState: DocumentReadyState) {
    const listeners: (() => void)[] = []
    const load = vi.fn(() => Promise.resolve([] as FontFace[]))
    return {
      load,
      fire: () => listeners.forEach((listener) => listener()),
      window: {
        addEventListener: (_type: string, listener: () => void) => listeners.push(listener),
        document: { readyState, fonts: { load } as unknown as FontFaceSet },
      },
    }
  }

  test('waits for the page to load before it asks for the font', () => {
    const loading = page('interactive')
    fetchDisplayFont(loading.window as never)
    expect(loading.load).not.toHaveBeenCalled()
    loading.fire()
    expect(loading.load).toHaveBeenCalledWith(displayFont)
  })

  test('asks at once when the page has already loaded', () => {
    const loaded = page('complete')
    fetchDisplayFont(loaded.window as never)
    expect(loaded.load).toHaveBeenCalledWith(displayFont)
  })
})
