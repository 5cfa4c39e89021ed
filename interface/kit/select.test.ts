import { describe, expect, test } from 'vitest'
import { ALL_VALUE, fromSelectValue, toSelectValue } from './select'

describe('OptionSelect value mapping', () => {
  test.each([
    ['a non-empty value passes unchanged', 'high', 'high'],
    ['the empty text becomes the stand-in', '', ALL_VALUE],
    ['a missing value becomes the stand-in', undefined, ALL_VALUE],
    ['null becomes the stand-in', null, ALL_VALUE],
    ['white space is a real value', ' ', ' '],
  ])('to the select: %s', (_, value, expected) => {
    expect(toSelectValue(value)).toBe(expected)
  })

  test.each([
    ['the stand-in comes back as the empty text', ALL_VALUE, ''],
    ['any other choice comes back unchanged', 'todo', 'todo'],
  ])('to the caller: %s', (_, value, expected) => {
    expect(fromSelectValue(value)).toBe(expected)
  })

  test('an "all" option round-trips to the empty text and the select never sees it', () => {
    const options = ['', 'todo', 'completed']
    const inSelect = options.map(toSelectValue)
    expect(inSelect).not.toContain('')
    expect(inSelect.map(fromSelectValue)).toEqual(options)
  })
})
