import { expect, test } from 'vitest'
import { safeFileName } from './file-name'

test.each([
  ['Plan: Q1/Q2', 'Plan- Q1-Q2'],
  ['a<b>c:d/e\\f|g?h*i"j', 'a-b-c-d-e-f-g-h-i-j'],
  ['tab\there\nand\u0000\u001f', 'tab-here-and--'],
  ['  æøå \u007f.  ', '  æøå \u007f.  '],
  ['', 'Vestrand'],
  ['x'.repeat(120), 'x'.repeat(100)],
])('safeFileName(%j)', (name, safe) => {
  expect(safeFileName(name)).toBe(safe)
})
