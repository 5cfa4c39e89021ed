// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { focusRingAttribute, keyboardFocusNext, markKeyboardFocus } from './focus-ring'

describe('a focus placed by script after a key', () => {
  let stop: () => void
  let trigger: HTMLButtonElement
  let day: HTMLButtonElement

  beforeEach(() => {
    document.body.innerHTML = '<button>Start</button><button>20</button>'
    ;[trigger, day] = document.querySelectorAll('button')
    stop = markKeyboardFocus(window)
    // The engine's own verdict is what the attribute makes up for: here it never counts the focus as visible.
    const matches = Element.prototype.matches
    vi.spyOn(Element.prototype, 'matches').mockImplementation(function (this: Element, selector: string) {
      return selector === ':focus-visible' ? false : matches.call(this, selector)
    })
  })
  afterEach(() => {
    stop()
    vi.restoreAllMocks()
    document.body.innerHTML = ''
  })

  const pointer = () => trigger.dispatchEvent(new Event('pointerdown', { bubbles: true }))
  const key = (init: KeyboardEventInit) => trigger.dispatchEvent(new KeyboardEvent('keydown', { bubbles: true, ...init }))

  test.each([
    ['Enter on a picker opened before by the pointer', () => (pointer(), key({ key: 'Enter' })), true],
    ['a shortcut with a modifier', () => (pointer(), key({ key: 'k', ctrlKey: true })), true],
    ['a request from outside the page after a press', () => (pointer(), keyboardFocusNext()), true],
    ['a press', () => (key({ key: 'Enter' }), pointer()), false],
  ])('%s: marked %s', (_, before, marked) => {
    trigger.focus()
    before()
    day.focus()
    expect(day.hasAttribute(focusRingAttribute)).toBe(marked)
  })

  test('the mark goes with the focus', () => {
    key({ key: 'Enter' })
    day.focus()
    expect(day.hasAttribute(focusRingAttribute)).toBe(true)
    trigger.focus()
    expect(day.hasAttribute(focusRingAttribute)).toBe(false)
    expect(trigger.hasAttribute(focusRingAttribute)).toBe(true)
  })
})
