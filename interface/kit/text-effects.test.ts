import { describe, expect, test } from 'vitest'
import { bloomDelay, flipDelay, nextWord, revealDelay, revealWords, shimmerSpread } from './text-effects'

describe('flip words', () => {
  const words = ['projekt', 'kapitel', 'skridt', 'gennembrud']

  test('cycles through the list and wraps after the last word', () => {
    const seen = [words[0]]
    for (let i = 0; i < 5; i++) seen.push(nextWord(words, seen[seen.length - 1]))
    expect(seen).toEqual(['projekt', 'kapitel', 'skridt', 'gennembrud', 'projekt', 'kapitel'])
  })

  test.each([
    ['a word no longer in a new list restarts at its first word', ['a', 'b'], 'kapitel', 'a'],
    ['a repeated word follows its first occurrence', ['a', 'b', 'a', 'c'], 'a', 'b'],
    ['a single word stays', ['solo'], 'solo', 'solo'],
    ['an empty list keeps the current word', [], 'x', 'x'],
  ])('%s', (_, list, current, expected) => {
    expect(nextWord(list, current)).toBe(expected)
  })

  test('parts start 0.3 s apart and characters 0.05 s apart inside them', () => {
    expect(flipDelay(0)).toBe(0)
    expect(flipDelay(2)).toBeCloseTo(0.6)
    expect(flipDelay(1, 3)).toBeCloseTo(0.45)
  })
})

describe('bloom reveal', () => {
  test('five children start from the middle outwards', () => {
    const starts = [0, 1, 2, 3, 4].map((i) => bloomDelay(i, 5))
    expect(starts.map((s) => Number(s.toFixed(3)))).toEqual([0.17, 0.135, 0.1, 0.135, 0.17])
  })

  test('with an even count the two middle children start together', () => {
    expect(bloomDelay(1, 4)).toBeCloseTo(bloomDelay(2, 4))
    expect(bloomDelay(1, 4)).toBeCloseTo(0.1175)
  })
})

describe('blur reveal and shimmer', () => {
  test('"Gør plads til dig." reveals four words, the fourth 0.105 s after the first', () => {
    const words = revealWords('Gør plads til dig.')
    expect(words).toEqual(['Gør', 'plads', 'til', 'dig.'])
    expect(revealDelay(3)).toBeCloseTo(0.105)
  })

  test('the shimmer band is as wide as the text times its spread', () => {
    expect(shimmerSpread('Indlæser', 4)).toBe('32px')
    expect(shimmerSpread('', 2)).toBe('0px')
  })
})
