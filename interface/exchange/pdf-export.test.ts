import { describe, expect, test } from 'vitest'
import { defaultExportOptions, type ExportOptions } from './export-options'
import { createProject } from '../model/factories'
import { pageWindowStarts, pdfPageSize, planPdf } from './pdf-export'

const options = (patch: Partial<ExportOptions> = {}): ExportOptions => ({ ...defaultExportOptions(createProject('Plan', '2025-03-03', '2025-03-30')), ...patch })
const card = (width = 218, height = 156) => ({ x: 0, y: 0, width, height })

describe('pageWindowStarts', () => {
  test.each<[string, number, number, number, number[]]>([
    ['one window holds the drawing', 1000, 1800, 218, [0]],
    ['exactly one window', 1800, 1800, 218, [0]],
    ['2000 px at A3 landscape', 2000, 1800, 218, [0, 200]],
    ['steps of window − card − 20, the last aligned to the end', 5000, 1800, 218, [0, 1562, 3124, 3200]],
    ['a card wider than the step moves 24 px at a time', 100, 50, 40, [0, 24, 48, 50]],
    ['an empty drawing', 0, 1800, 218, [0]],
  ])('%s', (_, length, window, cardSize, starts) => {
    expect(pageWindowStarts(length, window, cardSize)).toEqual(starts)
  })
})

describe('pdfPageSize', () => {
  test.each<[string, Partial<ExportOptions>, number, number, [number, number]]>([
    ['A3 landscape', { paper: 'a3' }, 100, 100, [420, 297]],
    ['A4 portrait', { paper: 'a4', orientation: 'portrait' }, 100, 100, [210, 297]],
    ['custom turned to landscape', { paper: 'custom', customWidth: 100, customHeight: 300 }, 100, 100, [300, 100]],
    ['large: the drawing turned sideways', { paper: 'large' }, 1000, 3000, [3000 * 0.264583, 1000 * 0.264583]],
    ['large beyond 19,200 px held at 5,080 mm', { paper: 'large' }, 20_000, 1000, [5080, 1000 * 0.264583]],
  ])('%s', (_, patch, width, height, size) => {
    expect(pdfPageSize(options(patch), width, height)).toEqual(size)
  })
})

describe('planPdf', () => {
  test('A3 landscape, margin 12: 396 × 273 mm usable, 0.22 mm per px, windows of 1800 × 1240.91 px', () => {
    const plan = planPdf(420, 297, { width: 5000, height: 3000, cards: [card(200, 150)] }, { mode: 'pages', margin: 12 })
    if (plan.kind !== 'pages') throw new Error('expected pages')
    expect([plan.uw, plan.uh, plan.CW, plan.CH, plan.k, plan.M]).toEqual([396, 273, 218, 156, 0.22, 1800])
    expect(plan.T).toBeCloseTo(1240.909, 3)
    expect(plan.columns).toEqual([0, 1562, 3124, 3200])
    expect(plan.rows.map((row) => Number(row.toFixed(2)))).toEqual([0, 1064.91, 1759.09])
  })

  test('a 3000 px card sets the scale so it still fits one page', () => {
    const plan = planPdf(420, 297, { width: 5000, height: 3000, cards: [card(), card(3000, 156)] }, { mode: 'pages', margin: 12 })
    if (plan.kind !== 'pages') throw new Error('expected pages')
    expect([plan.CW, plan.k, plan.M]).toEqual([3000, 396 / 3048, 3048])
  })

  test('fit scales the whole drawing into the usable area', () => {
    expect(planPdf(420, 297, { width: 2000, height: 1000, cards: [] }, { mode: 'fit', margin: 12 })).toEqual({ kind: 'fit', uw: 396, uh: 273, s: 0.198 })
    const [pw, ph] = pdfPageSize(options({ paper: 'large' }), 1000, 3000)
    const plan = planPdf(pw, ph, { width: 1000, height: 3000, cards: [] }, { mode: 'fit', margin: 0 })
    expect(plan).toMatchObject({ uw: pw, uh: ph, s: ph / 3000 })
  })

  test.each<[string, number, number, number]>([
    ['custom 50 × 50 with margin 40', 50, 50, 40],
    ['margins eating the height', 420, 24, 12],
  ])('refuses %s', (_, pw, ph, margin) => {
    expect(() => planPdf(pw, ph, { width: 100, height: 100, cards: [] }, { mode: 'fit', margin })).toThrow(new Error('Margener er for store'))
  })

  test('300 pages are allowed, 301 refused', () => {
    const width = 1800 + 1562 * 299
    const plan = planPdf(420, 297, { width, height: 1000, cards: [] }, { mode: 'pages', margin: 12 })
    expect(plan.kind === 'pages' && plan.columns.length * plan.rows.length).toBe(300)
    expect(() => planPdf(420, 297, { width: width + 1, height: 1000, cards: [] }, { mode: 'pages', margin: 12 })).toThrow(
      new Error('Mere end 300 PDF-sider: vælg mindre område eller Tilpas hele boardet.'),
    )
  })
})
