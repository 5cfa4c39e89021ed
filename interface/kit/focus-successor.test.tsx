// @vitest-environment jsdom
import { useRef } from 'react'
import { beforeEach, describe, expect, test } from 'vitest'
import { focusItem, focusPlace, focusSuccessor, standIn, successorKey, useFocusArea, useFocusSuccessor, type AreaRule } from './focus-successor'
import { mount, type Mounted } from './testing/mount'

describe('successorKey', () => {
  test.each([
    ['the next item still there', ['a', 'b', 'c'], ['a', 'c'], 'b', 'c'],
    ['skips a next item that left too', ['a', 'b', 'c', 'd'], ['a', 'd'], 'b', 'd'],
    ['the one before when the last left', ['a', 'b', 'c'], ['a', 'b'], 'c', 'b'],
    ['the order before the change, not after', ['a', 'b', 'c'], ['c', 'a'], 'b', 'c'],
    ['none when every item left', ['a', 'b'], [], 'a', null],
    ['none for a key the list never had', ['a'], ['a'], 'x', null],
  ] as const)('%s', (_name, before, after, key, expected) => {
    expect(successorKey(before, after, key)).toBe(expected)
  })
})

// `shown` are the items drawn, by default the list's keys; a left item may stay drawn a while for its exit animation.
function List({ keys, withFallback, shown = keys }: { keys: string[]; withFallback: boolean; shown?: string[] }) {
  useFocusSuccessor(keys, withFallback ? () => document.getElementById('fallback') : undefined)
  return (
    <>
      {shown.map((key) => (
        <div key={key} {...{ [focusItem]: key }}>
          <input aria-label={`Titel ${key}`} />
          <button type="button" aria-label="Menu">
            {key}
          </button>
        </div>
      ))}
      <button type="button" id="fallback">
        Opret
      </button>
    </>
  )
}

describe('useFocusSuccessor', () => {
  let view: Mounted
  const show = (keys: string[], withFallback = true, shown?: string[]) => view.render(<List keys={keys} withFallback={withFallback} shown={shown} />)
  const menuOf = (key: string) => document.querySelector<HTMLElement>(`[${focusItem}="${key}"] [aria-label="Menu"]`)!
  const focused = () => document.activeElement

  beforeEach(() => {
    view = mount()
  })

  test('the focus goes to the same control of the next item, else of the one before, else to the fallback', () => {
    show(['a', 'b', 'c'])
    menuOf('b').focus()
    show(['a', 'c'])
    expect(focused()).toBe(menuOf('c'))
    show(['a'])
    expect(focused()).toBe(menuOf('a'))
    show([])
    expect(focused()).toBe(document.getElementById('fallback'))
  })

  test('an item still drawn for its exit animation hands the focus on at once, not after it is gone', () => {
    show(['a', 'b', 'c'])
    menuOf('a').focus()
    show(['b', 'c'], true, ['a', 'b', 'c'])
    expect(focused()).toBe(menuOf('b'))
    // The next one leaves while the first still plays its exit.
    show(['c'], true, ['a', 'b', 'c'])
    expect(focused()).toBe(menuOf('c'))
  })

  test('a control without a name shared by the next item gives way to its first control', () => {
    show(['a', 'b'])
    document.querySelector<HTMLElement>('[aria-label="Titel a"]')!.focus()
    show(['b'])
    expect(focused()).toBe(document.querySelector('[aria-label="Titel b"]'))
  })

  test('focus the user has moved elsewhere stays there', () => {
    show(['a', 'b'])
    menuOf('a').focus()
    document.getElementById('fallback')!.focus()
    show(['b'])
    expect(focused()).toBe(document.getElementById('fallback'))
  })

  test('an item that only moved has not left', () => {
    show(['a', 'b'])
    const menu = menuOf('b')
    menu.focus()
    show(['b', 'a'])
    expect(focused()).toBe(menu)
  })

  test('a control of a gone item, kept by a dialog that closes later, is stood in for by the successor', () => {
    show(['a', 'b', 'c'])
    const opener = menuOf('a')
    opener.focus()
    // A dialog takes the focus; the item leaves while it is open, then a second one goes.
    const dialog = document.createElement('button')
    document.body.append(dialog)
    dialog.focus()
    show(['b', 'c'])
    show(['c'])
    expect(focused()).toBe(dialog)
    expect(opener.isConnected).toBe(false)
    expect(standIn(opener)).toBe(menuOf('c'))
    dialog.remove()
  })

  test('nothing stands in for a gone item when no list item and no fallback is left', () => {
    show(['a'], false)
    const opener = menuOf('a')
    const dialog = document.createElement('button')
    opener.focus()
    document.body.append(dialog)
    dialog.focus()
    show([], false)
    expect(standIn(opener)).toBeNull()
    dialog.remove()
  })
})

describe('focusSuccessor in an area with its own rule', () => {
  // The rule picks the first item left, else the empty area's button, and notes which item it was given.
  const given: (string | null)[] = []
  const nextByLabel: AreaRule = (area, last) => {
    given.push(last?.item.textContent ?? null)
    return area.querySelector<HTMLElement>('.item') ?? area.querySelector('#empty')
  }
  function Area({ items }: { items: string[] }) {
    const ref = useRef<HTMLDivElement>(null)
    useFocusArea(ref, '.item', nextByLabel)
    return (
      <div ref={ref}>
        {items.map((item) => (
          <button type="button" className="item" key={item}>
            {item}
          </button>
        ))}
        <button type="button" id="empty">
          Ny
        </button>
      </div>
    )
  }

  test('the rule gets the last focused item and its pick takes the focus; nothing once the area is gone', () => {
    const view = mount(<Area items={['a', 'b']} />)
    const b = Array.from(document.querySelectorAll<HTMLElement>('.item')).find((item) => item.textContent === 'b')!
    b.focus()
    document.getElementById('empty')!.focus()
    const place = focusPlace(b)
    view.render(<Area items={['a']} />)
    expect(focusSuccessor(place)).toBe(true)
    expect(document.activeElement?.textContent).toBe('a')
    // The empty button is no item: the rule still hears of b.
    expect(given).toEqual(['b'])
    expect(focusSuccessor(focusPlace(document.body))).toBe(false)
    view.unmount()
    expect(focusSuccessor(place)).toBe(false)
  })
})
