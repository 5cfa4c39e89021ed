// @vitest-environment jsdom
import { describe, expect, test } from 'vitest'
import { formatShortDate } from '../model/dates'
import { createProject, createTask } from '../model/factories'
import type { Phase, Project, Task } from '../model/schema'
import { escapeXml, renderBoardSvg, wrapWords } from './board-svg'
import { defaultExportOptions, type ExportOptions } from './export-options'

function phase(id: string, name: string, patch: Partial<Phase> = {}): Phase {
  return { id, name, description: '', color: '#8a6fd1', height: 254, collapsed: false, locked: false, start: null, end: null, ...patch }
}

// 2025-03-03 is a Monday: with weekends off the week has five columns of 160 px.
function project(phases: Phase[], tasks: [id: string, phaseId: string, start: string, deadline: string, patch?: Partial<Task>][]): Project {
  const p = createProject('Plan', '2025-03-03', '2025-03-09')
  p.board.weekends = false
  p.phases = phases
  p.tasks = tasks.map(([id, phaseId, start, deadline, patch]) => ({
    ...createTask(p, phaseId, start, 28),
    id,
    title: `Opgave ${id}`,
    deadline,
    colorMode: 'custom',
    ...patch,
  }))
  return p
}

function options(p: Project, patch: Partial<ExportOptions> = {}): ExportOptions {
  return { ...defaultExportOptions(p), ...patch }
}

function draw(p: Project, patch: Partial<ExportOptions> = {}) {
  const result = renderBoardSvg(p, options(p, patch))
  const doc = new DOMParser().parseFromString(result.svg, 'image/svg+xml')
  expect(doc.querySelector('parsererror')).toBeNull()
  return { ...result, root: doc.documentElement }
}

const num = (element: Element, name: string) => Number(element.getAttribute(name))

function cards(root: Element) {
  return [...root.querySelectorAll('g[opacity]')].map((group) => {
    const rect = group.firstElementChild!
    const texts = [...group.querySelectorAll('text')]
    return {
      opacity: group.getAttribute('opacity'),
      rect: rect.tagName,
      x: num(rect, 'x'),
      y: num(rect, 'y'),
      width: num(rect, 'width'),
      height: num(rect, 'height'),
      fill: rect.getAttribute('fill'),
      title: texts.filter((t) => t.getAttribute('font-size') === '15').map((t) => t.textContent),
      footer: texts.find((t) => t.getAttribute('font-size') === '11')?.textContent,
    }
  })
}

// Direct children of the root that are texts of the given size: headings (13 and 11), the band's labels.
function rootTexts(root: Element, size: string) {
  return [...root.children].filter((child) => child.tagName === 'text' && child.getAttribute('font-size') === size)
}

const curves = (root: Element) => root.querySelectorAll('path[marker-end]').length

describe('renderBoardSvg on one phase and one card', () => {
  const p = project([phase('a', 'Fase')], [['t1', 'a', '2025-03-04', '2025-03-05', { title: 'Skitser idéen', color: 'yellow' }]])
  const { root, width, height } = draw(p)

  test('frame, lane and card', () => {
    expect([width, height]).toEqual([1048, 354])
    expect([root.getAttribute('width'), root.getAttribute('height'), root.getAttribute('viewBox')]).toEqual(['1048', '354', '0 0 1048 354'])
    expect(root.namespaceURI).toBe('http://www.w3.org/2000/svg')
    expect(root.getAttribute('font-family')).toBe('Arial, sans-serif')
    const background = root.firstElementChild!
    expect([background.tagName, background.getAttribute('fill'), num(background, 'width'), num(background, 'height')]).toEqual(['rect', '#fafafa', 1048, 354])
    const lane = root.querySelector('g[clip-path] > rect')!
    expect([num(lane, 'x'), num(lane, 'y'), num(lane, 'width'), num(lane, 'height'), lane.getAttribute('fill-opacity')]).toEqual([200, 76, 848, 254, '0.45'])
    expect(root.querySelector('g[clip-path] > path')!.getAttribute('d')).toBe('M 200 330 H 1048')
    expect(root.querySelector('clipPath rect')!.outerHTML).toContain('x="200" y="76" width="848" height="278"')
    expect(cards(root)).toEqual([
      {
        opacity: '1',
        rect: 'rect',
        x: 366,
        y: 104,
        width: 308,
        height: 156,
        fill: '#f6d697',
        title: ['Skitser idéen'],
        footer: `${formatShortDate('2025-03-05', 'da-DK')} · Planlagt`,
      },
    ])
    const box = root.querySelectorAll('g[opacity] > rect')[1]
    expect([num(box, 'x'), num(box, 'y'), num(box, 'width'), box.getAttribute('rx'), box.getAttribute('fill')]).toEqual([382, 122, 16, '5', 'none'])
    const title = root.querySelector('g[opacity] text')!
    expect([num(title, 'x'), num(title, 'y'), title.getAttribute('font-weight')]).toEqual([382, 165, '600'])
    expect(num(root.querySelectorAll('g[opacity] text')[1], 'y')).toBe(240)
  })

  test('heading column and date band', () => {
    expect(rootTexts(root, '13').map((t) => [t.textContent, num(t, 'x'), num(t, 'y')])).toEqual([
      ['Fase', 32, 119],
      ['Plan', 18, 29],
    ])
    expect(rootTexts(root, '11').map((t) => t.textContent)).toEqual([
      '0% afsluttet',
      ...['2025-03-03', '2025-03-04', '2025-03-05', '2025-03-06', '2025-03-07'].map((day) => formatShortDate(day, 'da-DK')),
    ])
    expect(rootTexts(root, '11').map((t) => num(t, 'x'))).toEqual([32, 210, 370, 530, 690, 850])
    const mark = [...root.children].find((child) => child.getAttribute('width') === '4')!
    expect([num(mark, 'x'), num(mark, 'y'), mark.getAttribute('fill')]).toEqual([18, 104, '#8a6fd1'])
  })
})

describe('renderBoardSvg areas', () => {
  // Lanes at 0, 254 and 508; t1 Monday in a, t2 Wednesday in b, t3 Friday in c (completed).
  const three = (collapsedA = false) => {
    const p = project(
      [phase('a', 'A', { collapsed: collapsedA }), phase('b', 'B'), phase('c', 'C')],
      [
        ['t1', 'a', '2025-03-03', '2025-03-03'],
        ['t2', 'b', '2025-03-05', '2025-03-05', { y: 40 }],
        ['t3', 'c', '2025-03-07', '2025-03-07', { status: 'completed' }],
      ],
    )
    p.dependencies = [
      { id: 'd1', source: 't1', target: 't3', type: 'related' },
      { id: 'd2', source: 't1', target: 't2', type: 'depends' },
    ]
    return p
  }
  const viewport = { x: -100, y: -50, zoom: 0.5, width: 400, height: 300 }

  test.each<[string, Project, Partial<ExportOptions>, { size: number[]; cards: string[]; curves: number; headings: string[]; firstCard?: number[] }]>([
    ['entire', three(), {}, { size: [1048, 862], cards: ['t1', 't2', 't3'], curves: 2, headings: ['A', 'B', 'C'], firstCard: [206, 104] }],
    ['phases, first and third', three(), { area: 'phases', phaseIds: ['c', 'a'] }, { size: [1048, 862], cards: ['t1', 't3'], curves: 1, headings: ['A', 'C'] }],
    ['tasks', three(), { area: 'tasks', taskIds: ['t2'] }, { size: [380, 288], cards: ['t2'], curves: 0, headings: ['A', 'B', 'C'], firstCard: [216, 92] }],
    ['dates', three(), { area: 'dates', from: '2025-03-05', to: '2025-03-06' }, { size: [520, 862], cards: ['t2'], curves: 0, headings: ['A', 'B', 'C'] }],
    ['dates, to before from', three(), { area: 'dates', from: '2025-03-05', to: '2025-03-04' }, { size: [200, 862], cards: [], curves: 0, headings: ['A', 'B', 'C'] }],
    ['viewport', three(), { area: 'viewport', viewport }, { size: [1000, 700], cards: ['t1', 't2', 't3'], curves: 2, headings: ['A', 'B', 'C'], firstCard: [6, 4] }],
    ['viewport without snapshot', three(), { area: 'viewport' }, { size: [1048, 862], cards: ['t1', 't2', 't3'], curves: 2, headings: ['A', 'B', 'C'] }],
    ['viewport, collapsed lane', three(true), { area: 'viewport' }, { size: [1048, 672], cards: ['t2', 't3'], curves: 2, headings: ['A', 'B', 'C'] }],
    ['entire, collapsed lane expanded', three(true), {}, { size: [1048, 862], cards: ['t1', 't2', 't3'], curves: 2, headings: ['A', 'B', 'C'] }],
  ])('%s', (_, p, patch, expected) => {
    const { root, width, height } = draw(p, patch)
    expect([width, height]).toEqual(expected.size)
    const drawn = cards(root)
    expect(drawn.map((card) => card.title[0].replace('Opgave ', ''))).toEqual(expected.cards)
    expect(curves(root)).toBe(expected.curves)
    expect(rootTexts(root, '13').map((t) => t.textContent).slice(0, -1)).toEqual(expected.headings)
    if (expected.firstCard) expect([drawn[0].x, drawn[0].y]).toEqual(expected.firstCard)
  })

  test('phases with a gap leave the middle lane empty', () => {
    const { root } = draw(three(), { area: 'phases', phaseIds: ['a', 'c'] })
    const lanes = [...root.querySelectorAll('g[clip-path] > rect')].map((lane) => num(lane, 'y'))
    expect(lanes).toEqual([76, 584])
  })

  test.each<[string, Partial<ExportOptions>, string]>([
    ['no task chosen', { area: 'tasks', taskIds: [] }, 'Vælg mindst én opgave på boardet'],
    ['only a completed task while completed are off', { area: 'tasks', taskIds: ['t3'], completed: false }, 'Vælg mindst én opgave på boardet'],
    ['no phase chosen', { area: 'phases', phaseIds: [] }, 'Vælg mindst én fase'],
    ['an empty date span without headings', { area: 'dates', from: '2025-03-05', to: '2025-03-04', headings: false }, 'Ugyldigt eksportområde'],
  ])('refuses %s', (_, patch, message) => {
    const p = three()
    expect(() => renderBoardSvg(p, options(p, patch))).toThrow(new Error(message))
  })
})

describe('renderBoardSvg cards', () => {
  const words = 'aa bbb cc dddd eee ff gggg hh iii jjjj kk llll mm nnnn oo pppp qq'

  test.each<[string, number, number, number, string[]]>([
    // day width − 12 = card width; lines of floor((width − 36) / 8) characters, floor((height − 80) / 20) of them.
    ['218 × 156', 230, 156, 0, ['aa bbb cc dddd eee ff', 'gggg hh iii jjjj kk', 'llll mm nnnn oo pppp']],
    ['130 high', 230, 130, 0, ['aa bbb cc dddd eee ff', 'gggg hh iii jjjj kk']],
    ['88 wide', 100, 156, 0, ['aa bbb', 'cc', 'dddd']],
  ])('title fitting: %s', (_, dayWidth, height, __, lines) => {
    const p = project([phase('a', 'A')], [['t1', 'a', '2025-03-03', '2025-03-03', { title: words, height }]])
    p.board.dayWidth = dayWidth
    expect(cards(draw(p).root)[0].title).toEqual(lines)
  })

  test('an over-long word stays whole on one line', () => {
    const p = project([phase('a', 'A')], [['t1', 'a', '2025-03-03', '2025-03-03', { title: 'Byggepladsindretningsplanlægning og mere' }]])
    expect(cards(draw(p).root)[0].title).toEqual(['Byggepladsindretningsplanlægning', 'og mere'])
  })

  test.each<[Partial<Task>, string]>([
    [{ status: 'todo' }, 'Planlagt'],
    [{ status: 'delayed' }, 'Planlagt'],
    [{ status: 'blocked' }, 'Blokeret'],
    [{ status: 'progress', estimate: 2.5 }, 'I gang · 2.5 t'],
    [{ status: 'completed', estimate: 0 }, 'Afsluttet'],
  ])('footer of %o', (patch, words) => {
    const p = project([phase('a', 'A')], [['t1', 'a', '2025-03-03', '2025-03-04', patch]])
    const { root } = draw(p)
    expect(cards(root)[0].footer).toBe(`${formatShortDate('2025-03-04', 'da-DK')} · ${words}`)
    const done = patch.status === 'completed'
    expect(cards(root)[0].opacity).toBe(done ? '0.63' : '1')
    expect(root.querySelectorAll('path[stroke="white"]').length).toBe(done ? 1 : 0)
  })

  test('a stack of three is drawn as three full cards 12 px apart, in stack order', () => {
    const p = project(
      [phase('a', 'A')],
      [
        ['t1', 'a', '2025-03-03', '2025-03-03', { stackOrder: 2 }],
        ['t2', 'a', '2025-03-03', '2025-03-03', { stackOrder: 0 }],
        ['t3', 'a', '2025-03-03', '2025-03-03', { stackOrder: 1 }],
      ],
    )
    p.board.stackCards = true
    const drawn = cards(draw(p).root).sort((a, b) => a.y - b.y)
    expect(drawn.map((card) => [card.title[0], card.y, card.height])).toEqual([
      ['Opgave t2', 104, 156],
      ['Opgave t3', 272, 156],
      ['Opgave t1', 440, 156],
    ])
  })

  test('without headings and timeline the lanes start at x 0 under a 16 px strip', () => {
    const p = project([phase('a', 'A')], [['t1', 'a', '2025-03-03', '2025-03-03']])
    const { root, width, height } = draw(p, { headings: false, timeline: false })
    expect([width, height]).toEqual([848, 294])
    const lane = root.querySelector('g[clip-path] > rect')!
    expect([num(lane, 'x'), num(lane, 'y')]).toEqual([0, 16])
    expect(cards(root)[0].x).toBe(6)
    expect(root.querySelectorAll(':scope > text').length).toBe(0)
  })

  test('grid lines at every column edge and transparent lanes', () => {
    const p = project([phase('a', 'A')], [])
    const { root } = draw(p, { grid: true, transparent: true })
    const lines = [...root.querySelectorAll('path[stroke-dasharray="2 6"]')].map((line) => line.getAttribute('d'))
    expect(lines).toEqual([200, 360, 520, 680, 840].map((x) => `M ${x} 76 V 354`))
    expect(root.firstElementChild!.tagName).toBe('defs')
    expect(root.querySelector('g[clip-path] > rect')!.getAttribute('fill')).toBe('none')
  })
})

describe('renderBoardSvg dark theme', () => {
  const p = project(
    [phase('a', 'A', { color: '#ffffff' })],
    [
      ['t1', 'a', '2025-03-03', '2025-03-03', { color: 'yellow' }],
      ['t2', 'a', '2025-03-04', '2025-03-04', { colorMode: 'phase' }],
    ],
  )
  const { root } = draw(p, { theme: 'dark' })

  test('replaces the light colours in table order', () => {
    expect(root.firstElementChild!.getAttribute('fill')).toBe('#0c0c0d')
    expect(root.querySelector('g[clip-path] > rect')!.getAttribute('fill')).toBe('#141414')
    expect(root.querySelector('g[clip-path] > path')!.getAttribute('stroke')).toBe('#34303a')
    const band = [...root.children].find((child) => child.tagName === 'rect' && child.getAttribute('y') === '0' && child.getAttribute('height') === '76')!
    expect(band.getAttribute('fill')).toBe('#171717')
    // Titles were #34343d, which turns #fafafa after the background already changed: they stay light.
    expect([...root.querySelectorAll('g[opacity] text[font-size="15"]')].map((t) => t.getAttribute('fill'))).toEqual(['#fafafa', '#fafafa'])
    expect(root.querySelector('g[opacity] text[font-size="11"]')!.getAttribute('fill')).toBe('#c8c0d0')
    expect(rootTexts(root, '11').every((t) => t.getAttribute('fill') === '#aaa2b4')).toBe(true)
  })

  test('a white phase mark turns dark, and card colours use the darkened palette', () => {
    const mark = [...root.children].find((child) => child.getAttribute('width') === '4')!
    expect(mark.getAttribute('fill')).toBe('#141414')
    // Balanced dark yellow #c77922 darkened channel by channel; the phase tint is computed for the dark theme.
    expect(cards(root).map((card) => card.fill)).toEqual(['#65411a', '#c7c7c7'])
  })
})

describe('escaping', () => {
  test('every user text arrives as written, a milestone colour included', () => {
    const p = project(
      [phase('a', `Fa'se <1>`)],
      [['t1', 'a', '2025-03-03', '2025-03-03', { title: 'Hej "du" & <b>' }]],
    )
    p.name = 'Plan & Co'
    p.milestones = [{ id: 'm', name: 'M <1> & "2"', description: '', date: '2025-03-04', color: '#c1428f" onload="x', icon: 'flag', type: 'review', locked: false }]
    const { root, svg } = draw(p)
    expect(svg).toContain('Plan &amp; Co')
    expect(cards(root)[0].title).toEqual(['Hej "du" & <b>'])
    expect(rootTexts(root, '13').map((t) => t.textContent)).toEqual([`Fa'se <1>`, 'Plan & Co'])
    expect(rootTexts(root, '10').map((t) => t.textContent)).toEqual(['M <1> & "2"'])
    const diamond = [...root.children].find((child) => child.getAttribute('d')?.endsWith('l -5 -5 z'))!
    expect([diamond.getAttribute('fill'), diamond.getAttribute('onload')]).toEqual(['#c1428f" onload="x', null])
  })

  test('characters XML cannot hold are dropped, so the drawing still parses', () => {
    const p = project([phase('a', 'A\u0000')], [['t1', 'a', '2025-03-03', '2025-03-03', { title: 'Dag\u0001 1\ufffe \ud83d\ude80 \ud800x' }]])
    p.name = '\u001fPlan\u000b'
    const { root } = draw(p)
    expect(cards(root)[0].title).toEqual(['Dag 1 \ud83d\ude80 x'])
    expect(rootTexts(root, '13').map((t) => t.textContent)).toEqual(['A', 'Plan'])
  })

  test.each([
    ['& < > " \'', '&amp; &lt; &gt; &quot; &apos;'],
    ['tab\tline\ncr\r', 'tab\tline\ncr\r'],
    ['\u0000\u0008\u000b\u000c\u000e\u001f\ufffe\uffff', ''],
    ['\udc00a\ud800', 'a'],
    ['æøå \ud83d\ude80 \u007f \u0085', 'æøå \ud83d\ude80 \u007f \u0085'],
  ])('escapeXml(%j)', (input, output) => {
    expect(escapeXml(input)).toBe(output)
  })

  test.each<[string, number, string[]]>([
    ['  leading and trailing  ', 20, ['leading and trailing']],
    ['a   b\t\tc\n\nd', 3, ['a b', 'c d']],
    ['one two three', 7, ['one two', 'three']],
    ['exactly seven', 7, ['exactly', 'seven']],
    ['   ', 5, []],
    ['', 5, []],
  ])('wrapWords(%j, %i)', (input, n, lines) => {
    expect(wrapWords(input, n)).toEqual(lines)
  })
})
