// @vitest-environment jsdom
import { act } from 'react'
import { beforeEach, describe, expect, test, vi } from 'vitest'
import { CommitInput, PendingCommits, PendingCommitsScope, commitDecision } from './commit-input'
import { mount, type Mounted } from './testing/mount'

describe('commitDecision', () => {
  test.each([
    ['a new text is sent trimmed', '  Ny titel ', 'Gammel', { kind: 'commit', text: 'Ny titel' }],
    ['the current value with spaces around it reverts', '  Gammel  ', 'Gammel', { kind: 'revert' }],
    ['an emptied field reverts', '', 'Gammel', { kind: 'revert' }],
    ['white space only reverts', ' \t ', 'Gammel', { kind: 'revert' }],
    ['an unchanged field reverts', 'Gammel', 'Gammel', { kind: 'revert' }],
  ] as const)('%s', (_, working, value, expected) => {
    expect(commitDecision(working, value)).toEqual(expected)
  })
})

describe('CommitInput', () => {
  let view: Mounted
  beforeEach(() => {
    view = mount()
  })

  const field = () => view.host.querySelector('input')!
  const type = (text: string) => {
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!
    act(() => {
      setter.call(field(), text)
      field().dispatchEvent(new Event('input', { bubbles: true }))
    })
  }
  const render = (value: string, onCommit: (text: string) => void) =>
    view.render(<CommitInput value={value} onCommit={onCommit} label="Titel" />)

  test('Enter leaves the field and commits the trimmed text once', () => {
    const onCommit = vi.fn()
    render('Gammel', onCommit)
    act(() => field().focus())
    type('  Ny  ')
    act(() => {
      field().dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true }))
    })
    expect(document.activeElement).not.toBe(field())
    expect(onCommit).toHaveBeenCalledTimes(1)
    expect(onCommit).toHaveBeenCalledWith('Ny')
    expect(field().getAttribute('aria-label')).toBe('Titel')
  })

  test('a cleared field shows the value again and commits nothing', () => {
    const onCommit = vi.fn()
    render('Gammel', onCommit)
    act(() => field().focus())
    type('')
    act(() => field().blur())
    expect(onCommit).not.toHaveBeenCalled()
    expect(field().value).toBe('Gammel')
  })

  test('a refused commit keeps the typed text until the value changes from outside', () => {
    render('Gammel', () => undefined)
    act(() => field().focus())
    type(' Afvist ')
    act(() => field().blur())
    expect(field().value).toBe(' Afvist ')
    render('Fra fortryd', () => undefined)
    expect(field().value).toBe('Fra fortryd')
  })

  test('leaving the page commits an unfinished edit once; an unchanged or already sent one sends nothing', () => {
    const cases: { typed: string | null; blurred: boolean; sent: string[] }[] = [
      { typed: '  Halvt skrevet ', blurred: false, sent: ['Halvt skrevet'] },
      { typed: 'Sendt', blurred: true, sent: ['Sendt'] },
      { typed: '   ', blurred: false, sent: [] },
      { typed: null, blurred: false, sent: [] },
    ]
    for (const { typed, blurred, sent } of cases) {
      const onCommit = vi.fn()
      // The commit is refused, so the field keeps the typed text while it stays.
      render('Gammel', onCommit)
      act(() => field().focus())
      if (typed !== null) type(typed)
      if (blurred) act(() => field().blur())
      view.render(<></>)
      expect(onCommit.mock.calls.map(([text]) => text), JSON.stringify(typed)).toEqual(sent)
    }
  })

  test('its form sends an unfinished edit at once, while the field keeps the focus, and only once', () => {
    const pending = new PendingCommits()
    const onCommit = vi.fn()
    view.render(
      <PendingCommitsScope.Provider value={pending}>
        <CommitInput value="Gammel" onCommit={onCommit} label="Titel" />
      </PendingCommitsScope.Provider>,
    )
    act(() => field().focus())
    type(' Ny ')
    act(() => pending.flush())
    expect(onCommit.mock.calls).toEqual([['Ny']])
    expect(document.activeElement).toBe(field())
    act(() => pending.flush())
    view.render(<></>)
    expect(onCommit).toHaveBeenCalledTimes(1)
    // A field that has gone is no longer sent.
    act(() => pending.flush())
    expect(onCommit).toHaveBeenCalledTimes(1)
  })

  test('a new value replaces an unfinished edit', () => {
    render('Første', () => undefined)
    act(() => field().focus())
    type('halvt skrevet')
    render('Anden', () => undefined)
    expect(field().value).toBe('Anden')
  })
})
