import { describe, expect, test } from 'vitest'
import { keySelection } from './selection'

describe('keySelection', () => {
  test.each<[name: string, current: string[], adding: boolean, next: string[]]>([
    ['Space selects the card alone', ['a', 'b'], false, ['c']],
    ['Space on a selected card keeps it alone', ['a', 'c'], false, ['c']],
    ['Shift+Space adds the card at the end', ['a'], true, ['a', 'c']],
    ['Shift+Space on a selected card takes it out', ['a', 'c', 'b'], true, ['a', 'b']],
    ['Shift+Space on an empty selection selects the card', [], true, ['c']],
  ])('%s', (_name, current, adding, next) => {
    expect(keySelection(current, 'c', adding)).toEqual(next)
  })
})
