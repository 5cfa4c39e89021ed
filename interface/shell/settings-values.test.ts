import { describe, expect, test } from 'vitest'
import { backupSizeText } from './BackupsDialog'
import { retentionFrom, toggleWorkday, zoomFromPercent, zoomPercent } from './settings-values'

describe('backup size text', () => {
  test.each([
    [0, '0.0'],
    [1024, '1.0'],
    [2048, '2.0'],
    // Halves round up.
    [1280, '1.3'],
    [1075.2, '1.1'],
    [51, '0.0'],
    [52, '0.1'],
    [1023, '1.0'],
    [3_000_000, '2929.7'],
    [10 * 1024 * 1024, '10240.0'],
  ])('%d bytes read %s KB', (size, text) => {
    expect(backupSizeText(size)).toBe(text)
  })
})

describe('working week toggle', () => {
  test.each([
    ['appends a new day at the end, unsorted', [1, 2, 3, 4, 5], 0, [1, 2, 3, 4, 5, 0]],
    ['removes a day that is in the week', [1, 2, 3, 4, 5], 3, [1, 2, 4, 5]],
    ['keeps the order of the rest', [5, 0, 2], 0, [5, 2]],
    ['never empties the week', [4], 4, [4]],
  ])('%s', (_, week, day, expected) => {
    const before = [...week]
    expect(toggleWorkday(week, day)).toEqual(expected)
    expect(week).toEqual(before)
  })
})

describe('number settings', () => {
  test.each([
    [0, 0.1],
    [5, 0.1],
    [150, 1.5],
    [250, 2],
  ])('zoom %d %% is stored as %d', (percent, zoom) => {
    expect(zoomFromPercent(percent)).toBe(zoom)
  })

  test.each([
    [1, 100],
    [0.1, 10],
    [1.005, 101],
    [0.125, 13],
  ])('zoom %d shows %d %%', (zoom, percent) => {
    expect(zoomPercent(zoom)).toBe(percent)
  })

  test.each([
    [0, 2],
    [-4, 2],
    [150, 100],
    [10, 10],
    [2.5, 2.5],
  ])('retention %d is written as %d', (count, written) => {
    expect(retentionFrom(count)).toBe(written)
  })
})
