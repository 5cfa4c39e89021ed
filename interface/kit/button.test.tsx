// @vitest-environment jsdom
import { renderToStaticMarkup } from 'react-dom/server'
import { describe, expect, it } from 'vitest'
import { Button } from './button'
import { DropdownMenu, DropdownMenuTrigger } from './dropdown-menu'
import { Popover, PopoverTrigger } from './popover'
import { mount } from './testing/mount'
import { TooltipProvider, WithTooltip } from './tooltip'

describe('a button inside a trigger', () => {
  it.each([
    ['tooltip', <TooltipProvider><WithTooltip label="Gem · Ctrl+S"><Button>Gem</Button></WithTooltip></TooltipProvider>],
    ['popover', <Popover><PopoverTrigger asChild><Button>Ny opgave</Button></PopoverTrigger></Popover>],
    ['dropdown menu', <DropdownMenu><DropdownMenuTrigger asChild><Button variant="ghost">Menu</Button></DropdownMenuTrigger></DropdownMenu>],
  ])('keeps its own slot, which its look is keyed on (%s)', (_, element) => {
    const html = renderToStaticMarkup(element)
    expect(html).toMatch(/^<button[^>]*data-slot="button"/)
  })
})

describe('a button disabled while it works', () => {
  // What WebKit does when a focused button is disabled: the focus leaves it for the page (jsdom keeps it, so by hand).
  const dropFocus = (button: HTMLElement) => {
    const passing = document.body.appendChild(document.createElement('input'))
    passing.focus()
    passing.remove()
    expect(document.activeElement).toBe(document.body)
    button.dispatchEvent(new FocusEvent('focusout', { bubbles: true, relatedTarget: null }))
  }

  it.each([
    ['takes the focus back when it is enabled again', false, true],
    ['leaves alone a focus the user has put elsewhere meanwhile', true, false],
  ])('%s', (_, moveAway, expected) => {
    const view = mount(<Button>Gem</Button>)
    const other = document.body.appendChild(document.createElement('input'))
    const button = view.host.querySelector('button')!
    button.focus()
    view.render(<Button disabled>Gem</Button>)
    dropFocus(button)
    if (moveAway) other.focus()
    view.render(<Button>Gem</Button>)
    expect(document.activeElement === button).toBe(expected)
    other.remove()
  })
})
