import { describe, expect, it } from 'vitest'
import { phaseHeightValue } from './phase-rules'

describe('phaseHeightValue', () => {
  it.each([
    ['', 180],
    ['3', 180],
    ['300', 300],
    ['100000', 100000],
    ['250000', 100000],
  ])('%j gives %s', (text, height) => {
    expect(phaseHeightValue(text)).toBe(height)
  })
})
