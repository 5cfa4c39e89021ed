import { describe, expect, it } from 'vitest'
import { renderToStaticMarkup } from 'react-dom/server'
import { accentSwatchList, AccentColorSelector, ColorSelectorItem, ProjectColorSelector } from './color-selector'

describe('accentSwatchList', () => {
  it.each([
    ['one of the eight', '#6388bc', 8, null],
    ['a free colour', '#8759d0', 9, '#8759d0'],
    ['an accent in upper case', '#6388BC', 9, '#6388BC'],
    ['the empty text', '', 9, ''],
  ])('%s', (_, value, count, extra) => {
    const list = accentSwatchList(value)
    expect(list).toHaveLength(count)
    expect(list.slice(0, 8).map((swatch) => swatch.name)).toEqual([
      'Grafit', 'Blå', 'Lavendel', 'Sand', 'Rosa', 'Salvie', 'Orange', 'Violet',
    ])
    if (extra !== null) expect(list[8]).toEqual({ value: extra, name: 'Egen farve' })
  })
})

describe('colour selector markup', () => {
  it('names each project swatch after the label and checks "none" for a null value', () => {
    const html = renderToStaticMarkup(<ProjectColorSelector value={null} onChange={() => undefined} />)
    const labels = [...html.matchAll(/aria-label="([^"]+)"/g)].map((match) => match[1])
    expect(labels).toEqual([
      'Projektfarve', 'Ingen projektfarve', 'Projektfarve Neutral', 'Projektfarve Gul', 'Projektfarve Blå', 'Projektfarve Rosa', 'Projektfarve Violet',
    ])
    expect(html).toMatch(/<input[^>]*checked=""[^>]*value="none"/)
    expect(html.match(/color-selector-ring/g)).toHaveLength(1)
  })

  it('shows no selection without "none" and a null value', () => {
    const html = renderToStaticMarkup(<ProjectColorSelector value={null} allowNone={false} onChange={() => undefined} />)
    expect(html).not.toContain('checked')
    expect(html).not.toContain('color-selector-ring')
  })

  it('labels the colour input after the selector', () => {
    const html = renderToStaticMarkup(<AccentColorSelector label="Mappefarve" value="#6388BC" onChange={() => undefined} />)
    expect(html).toContain('aria-label="Egen mappefarve"')
    expect(html).toContain('aria-label="Mappefarve Egen farve"')
    // the native input only holds the lower-case form
    expect(html).toContain('value="#6388bc"')
  })

  it('refuses an item outside a selector', () => {
    expect(() => renderToStaticMarkup(<ColorSelectorItem value="a" color="red" label="A" />)).toThrow(
      'ColorSelectorItem must be used within ColorSelector',
    )
  })
})
