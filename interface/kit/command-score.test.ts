import { describe, expect, it } from 'vitest'
import { defaultFilter } from 'cmdk'
import { commandScore, preparedScorer } from './command-score'

// A small seeded generator, so a failure names a pair that comes back on the next run.
function random(seed: number) {
  let state = seed >>> 0
  return () => {
    state = (state * 1664525 + 1013904223) >>> 0
    return state / 0x1_0000_0000
  }
}

const words = ['Design', 'opgave', 'Opg', 'fase', 'milepæl', 'Projekt', 'skitse', 'data-model', 'Test', 'api', 'aflevering', 'ÆØÅ', 'x/y', 'a.b', 'review#2', '(udkast)', 'a', 'aa', 'ba']

function text(next: () => number): string {
  const count = 1 + Math.floor(next() * 7)
  const parts: string[] = []
  for (let i = 0; i < count; i++) {
    let word = words[Math.floor(next() * words.length)]
    if (next() < 0.3) word = word.toUpperCase()
    if (next() < 0.2) word += String(Math.floor(next() * 200))
    parts.push(word)
  }
  const joiners = [' ', ' ', '-', '  ', '_']
  return parts.reduce((joined, part) => joined + joiners[Math.floor(next() * joiners.length)] + part)
}

// A search taken from the text: a run of its letters, some dropped, some swapped, the case changed, or a stray letter.
function searchFor(source: string, next: () => number): string {
  const from = Math.floor(next() * source.length)
  let search = source.slice(from, from + 1 + Math.floor(next() * 8)).split('')
  if (next() < 0.3) search = search.filter(() => next() > 0.3)
  if (next() < 0.3 && search.length > 2) {
    const at = Math.floor(next() * (search.length - 1))
    ;[search[at], search[at + 1]] = [search[at + 1], search[at]]
  }
  if (next() < 0.2) search.push('qzjxv'[Math.floor(next() * 5)])
  const joined = search.join('')
  return next() < 0.5 ? joined.toLowerCase() : next() < 0.5 ? joined.toUpperCase() : joined
}

describe('commandScore', () => {
  it('answers exactly what the command menu\'s default filter answers', () => {
    const next = random(20261213)
    let compared = 0
    let matched = 0
    for (let i = 0; i < 6000; i++) {
      const value = text(next)
      const search = next() < 0.15 ? text(next).slice(0, 6) : searchFor(value, next)
      const keywords = next() < 0.2 ? [text(next)] : undefined
      const expected = defaultFilter(value, search, keywords)
      const actual = commandScore(value, search, keywords)
      if (actual !== expected) expect({ value, search, keywords, actual }).toEqual({ value, search, keywords, actual: expected })
      compared += 1
      if (expected > 0) matched += 1
    }
    // Both sides of the comparison are exercised: texts that match and texts that don't.
    expect(compared).toBe(6000)
    expect(matched).toBeGreaterThan(1500)
    expect(compared - matched).toBeGreaterThan(500)
  })

  it.each([
    ['ba', 'ab'],
    ['a', 'aa'],
    ['Opgave 12 · Projekt 3', 'opg 12'],
    ['data-model', 'data model'],
    ['', 'x'],
    ['x', ''],
  ])('scores %j against %j as the default filter does', (value, search) => {
    expect(commandScore(value, search)).toBe(defaultFilter(value, search))
  })
})

describe('preparedScorer', () => {
  // Texts like the palette's: title, description, tags, project name and two record ids, scored again at every key.
  it('answers as the default filter over texts it keeps between searches', () => {
    const next = random(20261214)
    const hex = () => Math.floor(next() * 16).toString(16)
    const id = () => Array.from({ length: 36 }, (_, i) => ([8, 13, 18, 23].includes(i) ? '-' : hex())).join('')
    const texts = Array.from({ length: 400 }, (_, i) => `Opg ${i % 120} ${text(next)} tag${i % 9} Projekt ${i % 7} ${id()} ${id()}`)
    const score = preparedScorer()
    let matched = 0
    for (const query of ['design', 'opg 12', 'Opg 1 2', 'projekt 3 opg', 'ab-c', 'tag4 d', '4b', 'e2']) {
      for (let n = 1; n <= query.length; n++) {
        const search = query.slice(0, n)
        for (const value of texts) {
          const expected = defaultFilter(value, search)
          const actual = score(value, search)
          if (actual !== expected) expect({ value, search, actual }).toEqual({ value, search, actual: expected })
          if (expected > 0) matched += 1
        }
      }
    }
    expect(matched).toBeGreaterThan(10_000)
  })
})
