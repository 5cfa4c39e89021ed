// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { keepKeysWithTheirField } from './typed-focus'

const at = <E extends Event>(event: E, timeStamp: number): E => Object.defineProperty(event, 'timeStamp', { value: timeStamp })
const press = (element: Element, time: number) => element.dispatchEvent(at(new Event('pointerdown', { bubbles: true }), time))
const key = (type: 'keydown' | 'keyup', time: number) =>
  document.activeElement!.dispatchEvent(at(new KeyboardEvent(type, { key: 'a', bubbles: true }), time))

describe('keys typed before a press that moved the focus', () => {
  let stop: () => void
  let description: HTMLTextAreaElement
  let entry: HTMLInputElement
  let button: HTMLButtonElement

  beforeEach(() => {
    vi.useFakeTimers()
    document.body.innerHTML = '<textarea></textarea><input type="text"><button>Gem</button>'
    description = document.querySelector('textarea')!
    entry = document.querySelector('input')!
    button = document.querySelector('button')!
    stop = keepKeysWithTheirField(window)
  })
  afterEach(() => {
    stop()
    vi.useRealTimers()
  })

  /** The field had the focus, then a press at time 100 moved it to `to`. */
  const pressedAway = (from: HTMLElement, to: HTMLElement) => {
    from.focus()
    press(to, 100)
    to.focus()
  }

  test('go to the field that had the focus, and the pressed field gets it back once they are in', () => {
    pressedAway(description, entry)
    for (const time of [40, 50, 60]) {
      key('keydown', time)
      expect(document.activeElement).toBe(description)
      key('keyup', time + 1)
    }
    expect(document.activeElement).toBe(description)
    vi.runAllTimers()
    expect(document.activeElement).toBe(entry)
  })

  test('a key newer than the press hands the focus back at once and is typed where the press put it', () => {
    pressedAway(description, entry)
    key('keydown', 50)
    key('keyup', 51)
    key('keydown', 120)
    expect(document.activeElement).toBe(entry)
    key('keydown', 40)
    expect(document.activeElement).toBe(entry)
  })

  test.each([
    ['the focus was on a button, not a field', () => pressedAway(button, entry)],
    ['the field is gone', () => (pressedAway(description, entry), description.remove())],
  ])('nothing moves when %s', (_, arrange) => {
    arrange()
    key('keydown', 50)
    vi.runAllTimers()
    expect(document.activeElement).toBe(entry)
  })
})
