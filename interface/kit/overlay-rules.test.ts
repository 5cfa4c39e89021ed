// @vitest-environment jsdom
import { afterEach, describe, expect, test, vi } from 'vitest'
import { noteMenuReturn } from './context-menu-panel'
import { holdHurriedKeys, hurriedKeyMs, returnTarget } from './overlay-rules'

/** A trigger with a menu labelled by it, a submenu trigger in that menu, and an entry in each. */
function page() {
  document.body.innerHTML = `
    <button id="plain">Plain</button>
    <button id="trigger">Projektmenu</button>
    <div role="menu" aria-labelledby="trigger">
      <div role="menuitem" id="entry">Slet projekt</div>
      <div role="menuitem" id="sub-trigger">Flyt til mappe</div>
    </div>
    <div role="menu" aria-labelledby="sub-trigger"><div role="menuitem" id="sub-entry">Uden mappe</div></div>
    <div role="menu"><div role="menuitem" id="unlabelled">Kopiér</div></div>
    <button id="popover-trigger" aria-controls="panel">Ny fase</button>
    <div data-slot="popover-content" id="panel" role="dialog"><button id="popover-entry">Opret ny fase</button></div>
    <div data-slot="popover-content" id="orphan" role="dialog"><button id="orphan-entry">Opret</button></div>
    <div role="group" id="card" aria-controls="card-menu">Kort</div>
    <div role="menu" id="card-menu"><button role="menuitem" id="card-entry">Redigér</button></div>`
  return (id: string) => document.getElementById(id)
}

describe('where focus goes back to when an overlay closes', () => {
  test.each([
    ['a plain opener is itself', 'plain', 'plain'],
    ['a menu entry stands for the menu trigger', 'entry', 'trigger'],
    ['a submenu entry stands for the trigger of the menu it hangs from', 'sub-entry', 'trigger'],
    ['an entry of a menu without a trigger has nothing to go back to', 'unlabelled', null],
    ['an entry of a popover stands for the trigger that controls it', 'popover-entry', 'popover-trigger'],
    ['an entry of a popover without a trigger has nothing to go back to', 'orphan-entry', null],
    ['an entry of a context menu stands for the element whose menu it is', 'card-entry', 'card'],
  ])('%s', (_name, from, to) => {
    const byId = page()
    expect(returnTarget(byId(from))).toBe(to === null ? null : byId(to))
  })

  test('an entry of a context menu goes where its menu says, before any trigger named by aria-controls', () => {
    const byId = page()
    noteMenuReturn(byId('card-menu')!, () => byId('plain'))
    expect(returnTarget(byId('card-entry'))).toBe(byId('plain'))
  })

  test('the page itself is no opener', () => {
    page()
    expect(returnTarget(document.body)).toBeNull()
    expect(returnTarget(null)).toBeNull()
  })
})

describe('keys on the opener just after an overlay closed on it', () => {
  afterEach(() => vi.useRealTimers())

  /** Presses a key on the held opener; says whether it would activate it (not prevented and reaching the page). */
  function setup() {
    vi.useFakeTimers()
    document.body.innerHTML = '<button id="opener">Udvikling</button><input id="other">'
    const opener = document.getElementById('opener')!
    const reached: string[] = []
    document.addEventListener('keydown', (event) => reached.push(event.key))
    opener.focus()
    holdHurriedKeys(opener)
    const press = (key: string, init: KeyboardEventInit = {}) => {
      const event = new KeyboardEvent('keydown', { key, bubbles: true, cancelable: true, ...init })
      reached.length = 0
      opener.dispatchEvent(event)
      return !event.defaultPrevented && reached.includes(key)
    }
    return { opener, press }
  }

  test('Enter and Space within the moment do nothing; other keys pass, and a fresh press afterwards activates', () => {
    const { press } = setup()
    expect(press('Enter')).toBe(false)
    expect(press(' ')).toBe(false)
    expect(press('ArrowDown')).toBe(true)
    vi.advanceTimersByTime(hurriedKeyMs)
    expect(press('Enter')).toBe(true)
  })

  test('a key held down from the overlay keeps repeating into nothing until it is released after the moment', () => {
    const { opener, press } = setup()
    vi.advanceTimersByTime(hurriedKeyMs + 100)
    expect(press('Enter', { repeat: true })).toBe(false)
    opener.dispatchEvent(new KeyboardEvent('keyup', { key: 'Enter', bubbles: true }))
    expect(press('Enter', { repeat: true })).toBe(true)
  })

  test('leaving the opener ends the hold', () => {
    const { opener, press } = setup()
    opener.blur()
    opener.focus()
    expect(press('Enter')).toBe(true)
  })
})
