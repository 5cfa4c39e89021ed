import { describe, expect, it } from 'vitest'
import { renderToStaticMarkup } from 'react-dom/server'
import { ContextMenu, ContextMenuContent, ContextMenuItem, ContextMenuTrigger } from './context-menu'

describe('context menu parts', () => {
  it.each([
    ['ContextMenuTrigger', <ContextMenuTrigger key="t"><div /></ContextMenuTrigger>],
    ['ContextMenuContent', <ContextMenuContent key="c" />],
    ['ContextMenuItem', <ContextMenuItem key="i">Kopiér</ContextMenuItem>],
  ])('%s refuses to render outside a menu', (part, element) => {
    expect(() => renderToStaticMarkup(element)).toThrow(`${part} must be used within <ContextMenu>`)
  })

  it('a trigger needs exactly one element', () => {
    expect(() =>
      renderToStaticMarkup(
        <ContextMenu>
          <ContextMenuTrigger>{'tekst' as never}</ContextMenuTrigger>
        </ContextMenu>,
      ),
    ).toThrow('<ContextMenuTrigger> requires a single React element')
  })

  it('marks the trigger and keeps the element’s own classes first', () => {
    const html = renderToStaticMarkup(
      <ContextMenu>
        <ContextMenuTrigger className="extra">
          <div className="card" role="group" />
        </ContextMenuTrigger>
      </ContextMenu>,
    )
    expect(html).toContain('aria-haspopup="menu"')
    expect(html).toContain('aria-expanded="false"')
    expect(html).not.toContain('aria-controls')
    expect(html).toMatch(/class="card extra /)
  })

  it.each([
    ['a plain block', <div />, false],
    ['a block with a role', <div role="group" />, true],
    ['a block marked presentational', <div role="none" />, false],
    ['a button', <button type="button" />, true],
  ])('carries the open state only where the element may: %s', (_, element, shown) => {
    const html = renderToStaticMarkup(
      <ContextMenu>
        <ContextMenuTrigger>{element}</ContextMenuTrigger>
      </ContextMenu>,
    )
    expect(html.includes('aria-expanded')).toBe(shown)
    expect(html).toContain('aria-haspopup="menu"')
  })

  it('an entry carries its state for the keyboard and type-ahead', () => {
    const html = renderToStaticMarkup(
      <ContextMenu>
        <ContextMenuItem disabled textValue="Slet" role="menuitemcheckbox" ariaChecked>
          Slet
        </ContextMenuItem>
      </ContextMenu>,
    )
    expect(html).toContain('data-context-menu-item="true"')
    expect(html).toContain('data-disabled="true"')
    expect(html).toContain('data-label="Slet"')
    expect(html).toContain('aria-checked="true"')
    expect(html).toContain('tabindex="-1"')
  })
})
