import { describe, expect, it } from 'vitest'
import { renderToStaticMarkup } from 'react-dom/server'
import { Button } from './button'
import { DropdownMenu, DropdownMenuTrigger } from './dropdown-menu'
import { Popover, PopoverTrigger } from './popover'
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
