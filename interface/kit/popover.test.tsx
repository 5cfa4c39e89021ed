// @vitest-environment jsdom
import { act } from 'react'
import { describe, expect, test, vi } from 'vitest'
import { Popover, PopoverContent, PopoverTrigger, pressOutsidePopovers } from './popover'
import { mount } from './testing/mount'

type Name = 'controlled' | 'closed' | 'own'

function popovers() {
  const told = { controlled: vi.fn(), closed: vi.fn(), own: vi.fn() }
  // None takes the focus, which would move it out of another and close that one.
  const popover = (name: Name, state: { open?: boolean; defaultOpen?: boolean }) => (
    <Popover {...state} onOpenChange={told[name]}>
      <PopoverTrigger>
        <span>{name}</span>
      </PopoverTrigger>
      <PopoverContent aria-label={name} onOpenAutoFocus={(event) => event.preventDefault()}>
        <button type="button">{name}</button>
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
  const trigger = (name: Name) => [...document.querySelectorAll('[data-slot=popover-trigger]')].find((button) => button.textContent === name)!
  const content = (name: Name) => document.querySelector(`[data-slot=popover-content][aria-label=${name}]`)!
  return { told, view, shown, trigger, content }
}

describe('pressOutsidePopovers', () => {
  test('closes the open popovers, the one that keeps its own state too, and tells no closed one', () => {
    const { told, view, shown } = popovers()
    expect(shown()).toEqual(['controlled', 'own'])

    act(() => pressOutsidePopovers(document.body))
    expect(told.controlled.mock.calls).toEqual([[false]])
    expect(told.own.mock.calls).toEqual([[false]])
    expect(told.closed).not.toHaveBeenCalled()
    // The controlled one stays until its caller closes it; the other closed by itself.
    expect(shown()).toEqual(['controlled'])
    view.unmount()
  })

  // Its trigger's own click toggles it, so closing it at the press would open it again.
  test.each<[string, (parts: ReturnType<typeof popovers>) => Element]>([
    ['its trigger', ({ trigger }) => trigger('own').querySelector('span')!],
    ['its content', ({ content }) => content('own').querySelector('button')!],
  ])('leaves the popover whose own part holds the press (%s) and closes the others', (_, pressed) => {
    const parts = popovers()
    act(() => pressOutsidePopovers(pressed(parts)))
    expect(parts.told.own).not.toHaveBeenCalled()
    expect(parts.told.controlled.mock.calls).toEqual([[false]])
    expect(parts.shown()).toEqual(['controlled', 'own'])
    parts.view.unmount()
  })
})
