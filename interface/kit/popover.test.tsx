// @vitest-environment jsdom
import { act } from 'react'
import { describe, expect, test, vi } from 'vitest'
import { Popover, PopoverContent, PopoverTrigger, pressOutsidePopovers } from './popover'
import { mount } from './testing/mount'

describe('pressOutsidePopovers', () => {
  test('closes the open popovers, the one that keeps its own state too, and tells no closed one', () => {
    const told = { controlled: vi.fn(), closed: vi.fn(), own: vi.fn() }
    // None takes the focus, which would move it out of another and close that one.
    const popover = (name: keyof typeof told, state: { open?: boolean; defaultOpen?: boolean }) => (
      <Popover {...state} onOpenChange={told[name]}>
        <PopoverTrigger>{name}</PopoverTrigger>
        <PopoverContent aria-label={name} onOpenAutoFocus={(event) => event.preventDefault()}>
          {name}
        </PopoverContent>
      </Popover>
    )
    const view = mount(
      <>
        {popover('controlled', { open: true })}
        {popover('closed', { open: false })}
        {popover('own', { defaultOpen: true })}
      </>,
    )
    const shown = () => [...document.querySelectorAll('[data-slot=popover-content]')].map((panel) => panel.getAttribute('aria-label'))
    expect(shown()).toEqual(['controlled', 'own'])

    act(() => pressOutsidePopovers())
    expect(told.controlled.mock.calls).toEqual([[false]])
    expect(told.own.mock.calls).toEqual([[false]])
    expect(told.closed).not.toHaveBeenCalled()
    // The controlled one stays until its caller closes it; the other closed by itself.
    expect(shown()).toEqual(['controlled'])
    view.unmount()
  })
})
