// @vitest-environment jsdom
import { afterEach, describe, expect, it } from 'vitest'
import { holdTypedKeys, typingPauseMs, type TypedKeysHold } from './menu-typing'

type Where = 'menu' | 'page' | 'field'
/**
 * A key made at `at` ms on an element, the menu closing, or a pointer press at `at` ms; a key's line says whether it
 * was held. A first step `['open', at]` says when the menu opened (at 0 without it).
 */
type Step = [key: string, at: number, where: Where, held: boolean] | 'close' | ['press' | 'open', number]

const holds: TypedKeysHold[] = []
afterEach(() => {
  holds.splice(0).forEach((hold) => hold.stop())
  document.body.replaceChildren()
})

function play(steps: readonly Step[]) {
  const menu = document.createElement('div')
  const entry = document.createElement('button')
  menu.append(entry)
  const trigger = document.createElement('button')
  const field = document.createElement('input')
  document.body.append(menu, trigger, field)
  let open = true
  const opened = steps[0] !== 'close' && steps[0]?.[0] === 'open' ? steps[0][1] : 0
  const hold = holdTypedKeys(window, () => (open ? menu : null), opened)
  holds.push(hold)
  const targets: Record<Where, Element> = { menu: entry, page: trigger, field }
  return steps.map((step) => {
    if (step === 'close') {
      open = false
      hold.closed()
      return step
    }
    if (step[0] === 'open') return step
    if (step[0] === 'press') {
      const press = new Event('pointerdown', { bubbles: true })
      Object.defineProperty(press, 'timeStamp', { value: step[1] })
      trigger.dispatchEvent(press)
      return step
    }
    const [name, at, where] = step as Exclude<Step, 'close' | ['press' | 'open', number]>
    const ctrlKey = name.startsWith('Control+')
    const event = new KeyboardEvent('keydown', { key: ctrlKey ? name.slice('Control+'.length) : name, ctrlKey, bubbles: true, cancelable: true })
    Object.defineProperty(event, 'timeStamp', { value: at })
    targets[where].dispatchEvent(event)
    return [name, at, where, event.defaultPrevented]
  })
}

const typed = (text: string, from: number, where: Where, held: boolean, gap = 90): Step[] =>
  [...text].map((key, index) => [key, from + index * gap, where, held])

describe('holdTypedKeys', () => {
  it.each<[string, Step[]]>([
    ['a title typed at the menu presses nothing there, its space included', typed('Monter vinduer', 1000, 'menu', true)],
    [
      'a Space on its own, or after a pause in typing, presses the focused entry',
      [[' ', 1000, 'menu', false], ['a', 1200, 'menu', true], [' ', 1200 + typingPauseMs, 'menu', false]],
    ],
    [
      'keys typed on the page before the focus reaches the open menu are held, a Space too',
      [...typed('Mo', 1000, 'page', true), [' ', 1200, 'page', true], ['Tab', 1300, 'page', false]],
    ],
    [
      'after Escape closed the menu, typing at once reaches nothing until it pauses; then keys act again',
      [
        ['Escape', 1000, 'menu', false],
        'close',
        ...typed('nfs Interview', 1100, 'page', true),
        ['n', 1100 + 12 * 90 + typingPauseMs, 'page', false],
        ['f', 1100 + 13 * 90 + typingPauseMs, 'page', false],
      ],
    ],
    [
      'keys made before the close but handed over after it still belong to the menu',
      [['M', 1000, 'menu', true], 'close', ['o', 900, 'page', true], ['n', 1050, 'page', true]],
    ],
    ['a field always gets its keys', [...typed('ab', 1000, 'menu', true), 'close', ...typed('Monter', 1200, 'field', false), ['n', 1800, 'page', true]]],
    ['a menu closed with no key or press at it holds nothing', ['close', ['n', 1000, 'page', false]]],
    [
      'a double-click on the opening button whose second press closed the menu, then a title: held until the typing pauses',
      [['open', 1000], ['press', 1150], 'close', ...typed('Monter vinduer', 1250, 'page', true), ['n', 1250 + 13 * 90 + typingPauseMs, 'page', false]],
    ],
    [
      'a press that closed the menu while typing at it (its close button, outside it) is a moment of the run',
      [['open', 0], ...typed('Mon', 1000, 'menu', true), ['press', 1900], 'close', ...typed('ter', 2000, 'page', true)],
    ],
    [
      'a click away after a pause since the opening ends the hold: a shortcut typed at once acts',
      [['open', 1000], ['press', 1000 + typingPauseMs], 'close', ['n', 1010 + typingPauseMs, 'page', false]],
    ],
    [
      'a click away after a pause in typing at the menu ends the hold too',
      [['open', 0], ...typed('Mo', 1000, 'menu', true), ['press', 1090 + typingPauseMs], 'close', ['n', 1100 + typingPauseMs, 'page', false]],
    ],
    [
      'Escape long after the opening still holds the typing that runs on',
      [['open', 0], ['Escape', 5000, 'menu', false], 'close', ...typed('nf', 5050, 'page', true), ['n', 5140 + typingPauseMs, 'page', false]],
    ],
    ['a pointer press after the close ends the hold', [['Escape', 1000, 'menu', false], 'close', ['press', 1050], ['n', 1100, 'page', false]]],
    ['Ctrl and Cmd shortcuts are never held', [['a', 1000, 'menu', true], 'close', ['Control+z', 1100, 'page', false]]],
  ])('%s', (_, steps) => {
    expect(play(steps)).toEqual(steps)
  })
})
