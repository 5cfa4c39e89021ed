import { describe, expect, it } from 'vitest'
import { afterEach, vi } from 'vitest'
import { colorKeys, dataColor, defaultPhaseColor, mixHex, nextFreeColor, phaseTintColor, taskColor, taskPalettes } from './colors'
import type { ResolvedTheme } from './colors'
import { createPhase, createProject, createTask } from './factories'
import type { ColorKey, Project, Task } from './schema'

function setup(phaseColor: string | null, fields: Partial<Task> = {}): [Project, Task] {
  const project = createProject('Farver', '2024-05-13', '2024-05-19')
  const phase = createPhase()
  if (phaseColor !== null) phase.color = phaseColor
  project.phases = [phase]
  const task = Object.assign(createTask(project), fields)
  return [project, task]
}

describe('phaseTintColor', () => {
  it.each([
    ['#87828e', 'light', '#cdcbd0'],
    ['#87828e', 'dark', '#69656f'],
    ['#ab83b4', 'light', '#dccbe0'],
    ['#ab83b4', 'dark', '#85668c'],
    ['#AB83B4', 'light', '#dccbe0'],
    ['#000000', 'light', '#949494'],
    ['#ffffff', 'dark', '#c7c7c7'],
    // 30 and 80 land a hair under .5 here; mixing as v + (t − v) × f would round them up.
    ['#1e5050', 'light', '#a0b5b5'],
    ['', 'light', '#cdcbd0'],
  ])('%s in %s gives %s', (color, theme, expected) => {
    const [project, task] = setup(color)
    expect(phaseTintColor(project, task, theme as ResolvedTheme)).toBe(expected)
  })

  it('uses the default phase colour for a task whose phase is missing', () => {
    const [project, task] = setup('#ab83b4', { phaseId: 'gone' })
    expect(phaseTintColor(project, task, 'light')).toBe('#cdcbd0')
  })

  it('treats any theme other than light as dark', () => {
    const [project, task] = setup('#ab83b4', { colorMode: 'custom', color: 'blue' })
    const system = 'system' as ResolvedTheme
    expect(phaseTintColor(project, task, system)).toBe('#85668c')
    expect(taskColor(project, task, system)).toBe('var(--task-dark-blue)')
  })
})

describe('taskColor', () => {
  it.each([
    [{ colorMode: 'custom', color: 'pink' }, undefined, 'var(--task-pink)'],
    [{ colorMode: 'custom', color: 'pink' }, 'light', 'var(--task-pink)'],
    [{ colorMode: 'custom', color: 'pink' }, 'dark', 'var(--task-dark-pink)'],
    [{ colorMode: 'phase', color: 'pink' }, undefined, '#dccbe0'],
    [{ colorMode: 'phase', color: 'pink' }, 'dark', '#85668c'],
  ] as const)('%o in %s gives %s', (fields, theme, expected) => {
    const [project, task] = setup('#ab83b4', fields)
    expect(taskColor(project, task, theme)).toBe(expected)
  })
})

describe('nextFreeColor', () => {
  const balancedDark = colorKeys.map((key) => taskPalettes.balanced.dark[key])

  it.each([
    ['no items', [], undefined, '#77708f'],
    ['vivid, no items', [], 'vivid', '#9970d8'],
    ['pastel, no items', [], 'pastel', '#736d82'],
    ['sage in capitals and yellow used', [{ color: '#77708F' }, { color: '#c77922' }], undefined, '#437ee0'],
    ['items without colours', [{}, { color: null }, { color: '#437ee0' }], undefined, '#77708f'],
    ['all five balanced dark colours', balancedDark.map((color) => ({ color })), undefined, '#c55959'],
  ] as const)('%s', (_, items, palette, expected) => {
    expect(nextFreeColor(items, palette)).toBe(expected)
  })

  it('walks the golden-angle series past the colours in use', () => {
    const used = balancedDark.map((color) => ({ color }))
    const series: string[] = []
    for (let i = 0; i < 5; i++) {
      const color = nextFreeColor(used)
      series.push(color)
      used.push({ color: color.toUpperCase() })
    }
    expect(series).toEqual(['#c55959', '#59c578', '#9859c5', '#c5b759', '#59b3c5'])
  })
})

describe('palettes', () => {
  it('give every key a light and a dark lower-case colour in key order', () => {
    expect(colorKeys).toEqual(['sage', 'yellow', 'blue', 'pink', 'violet'] satisfies ColorKey[])
    for (const palette of Object.values(taskPalettes)) {
      for (const shade of [palette.light, palette.dark]) {
        expect(Object.keys(shade)).toEqual(colorKeys)
        for (const color of Object.values(shade)) expect(color).toMatch(/^#[0-9a-f]{6}$/)
      }
    }
  })
})

describe('dataColor', () => {
  afterEach(() => {
    vi.unstubAllGlobals()
  })

  // Stored texts that must never reach a style: images, references, escapes, comments, break-outs of color-mix.
  const hostile = [
    'url(http://example.com/a.png)',
    'URL(http://example.com/a.png)',
    'red 50%, blue) url(http://example.com/b.png) /*',
    'var(--x, url(http://example.com/c.png))',
    'var(--x, image-set("http://example.com/d.png" 1x))',
    'v\\61r(--x, image-set("http://example.com/e.png" 1x))',
    'red /*',
    'inherit',
    ' unset ',
    'env(safe-area-inset-top)',
    'attr(data-color type(<color>))',
    "'red'",
    12,
    null,
  ]

  it.each(hostile)('draws the default for %j, even where the style engine calls it a colour', (value) => {
    vi.stubGlobal('CSS', { supports: () => true })
    expect(dataColor(value)).toBe(defaultPhaseColor)
  })

  it.each(['#ab83b4', '#ABC', '#ab83b480', 'rgb(10 20 30 / 50%)', 'hsl(120deg, 40%, 50%)', 'rebeccapurple'])(
    'asks the style engine about %s',
    (value) => {
      const supports = vi.fn(() => true)
      vi.stubGlobal('CSS', { supports })
      expect(dataColor(value)).toBe(value)
      expect(supports).toHaveBeenCalledWith('color', value)
      supports.mockReturnValue(false)
      expect(dataColor(value)).toBe(defaultPhaseColor)
    },
  )

  it.each([
    ['#ab83b4', true],
    ['#AB83B4', true],
    ['#abc', true],
    ['#ab83b4cc', true],
    ['rgb(10, 20, 30)', true],
    ['rgba(10 20 30 / .5)', true],
    ['hsl(120deg 40% 50%)', true],
    ['#ab83b', false],
    ['rebeccapurple', false],
    ['rgb(10, 20, 30', false],
    ['rgb(calc(1))', false],
    ['color-mix(in srgb, red, blue)', false],
  ])('without a style engine takes only plain forms: %s is %s', (value, drawn) => {
    expect(globalThis.CSS).toBeUndefined()
    expect(dataColor(value)).toBe(drawn ? value : defaultPhaseColor)
  })
})

describe('mixHex', () => {
  it.each<[string, (channel: number) => number, string]>([
    ['#0A0b0C', (c) => c * 2, '#141618'],
    ['#ffffff', (c) => c / 2, '#808080'],
    ['#030405', (c) => c - 3, '#000102'],
  ])('%s mixed gives %s rounded and padded', (color, mix, expected) => {
    expect(mixHex(color, mix)).toBe(expected)
  })
})
