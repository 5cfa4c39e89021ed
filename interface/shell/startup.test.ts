import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { displayFont, startupDelay, waitForFont } from './startup'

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
