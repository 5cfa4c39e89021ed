import { describe, expect, test } from 'vitest'
import { listWindow, measuredRows, stackedRows } from './list-window'

describe('listWindow', () => {
  test.each([
    // first, end, count, overscan → from, to
    ['in the middle, widened both ways', 10, 20, 100, 3, 7, 23],
    ['near the start, held at the first row', 1, 5, 100, 3, 0, 8],
    ['near the end, held at the last row', 95, 99, 100, 3, 92, 100],
    ['above the list', -10, -2, 100, 3, 0, 1],
    ['below the list', 120, 130, 100, 3, 100, 100],
    ['an empty list', 0, 5, 0, 3, 0, 0],
  ])('%s', (_, first, end, count, overscan, from, to) => {
    expect(listWindow(first, end, count, overscan)).toEqual({ from, to })
  })
})

describe('measuredRows', () => {
  // Rows of 10, 30, 10 and 50 px.
  const offsets = Float64Array.from([0, 10, 40, 50, 100])
  test.each([
    // top, bottom → from, to
    ['the whole list', -100, 200, 0, 4],
    ['a band inside the tall second row', 15, 35, 1, 2],
    ['a band starting where a row ends', 10, 45, 1, 3],
    ['a band ending where a row starts', 0, 40, 0, 2],
    ['a band past the end', 150, 300, 4, 4],
  ])('%s', (_, top, bottom, from, to) => {
    expect(measuredRows(offsets, top, bottom)).toEqual({ from, to })
  })

  test('a list without rows draws none', () => {
    expect(measuredRows(Float64Array.from([0]), -300, 600)).toEqual({ from: 0, to: 0 })
  })
})

describe('stackedRows', () => {
  // Rows of 50 px and a 400 px screen: 9 rows in view, and 8 more past it.
  test.each([
    ['one run takes the screenful', [100], [{ from: 0, to: 17 }]],
    ['runs share one screenful in order', [5, 5, 100, 100], [{ from: 0, to: 5 }, { from: 0, to: 5 }, { from: 0, to: 7 }, { from: 0, to: 0 }]],
    ['empty runs take no room', [0, 3, 0], [{ from: 0, to: 0 }, { from: 0, to: 3 }, { from: 0, to: 0 }]],
    ['no runs', [], []],
  ])('%s', (_, counts, windows) => {
    expect(stackedRows(counts, 50, 400)).toEqual(windows)
  })
})
