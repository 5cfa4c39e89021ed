// @vitest-environment jsdom
import { act } from 'react'
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { mount, type Mounted } from './testing/mount'

const attention = vi.hoisted(() => ({ attended: true }))
vi.mock('./page-attended', () => ({ usePageAttended: () => attention.attended }))

// Stands in for the browser's observer: each test says when the word enters or leaves the viewport.
const observed: { node: Element; report: (inView: boolean) => void }[] = []
class FakeIntersectionObserver {
  constructor(private readonly callback: IntersectionObserverCallback) {}
  observe(node: Element) {
    observed.push({ node, report: (inView) => this.callback([{ isIntersecting: inView, target: node } as IntersectionObserverEntry], this as never) })
  }
  disconnect() {}
}

const { FlipWords, flipExitMs } = await import('./text-effects')
const words = ['projekt', 'kapitel', 'skridt', 'gennembrud']

describe('flip words at rest', () => {
  let view: Mounted
  beforeEach(() => {
    vi.useFakeTimers()
    vi.stubGlobal('IntersectionObserver', FakeIntersectionObserver)
    observed.length = 0
    attention.attended = true
    view = mount(<FlipWords words={words} duration={3200} />)
  })
  afterEach(() => {
    view.unmount()
    vi.unstubAllGlobals()
    vi.useRealTimers()
  })

  // The entering word is the last one; a leaving word may still be on its way out.
  const word = () => [...view.host.querySelectorAll('[data-word]')].at(-1)?.getAttribute('data-word')
  const wait = (ms: number) => act(() => vi.advanceTimersByTime(ms))
  const report = (inView: boolean) => act(() => observed[observed.length - 1].report(inView))

  test('on screen and attended, the next word comes after the duration', () => {
    wait(3199)
    expect(word()).toBe('projekt')
    wait(1)
    expect(word()).toBe('kapitel')
  })

  // The leaving word is the same element as the word it was: each flip adds only the entering word's elements.
  test.each([
    ['its exit ends', (leaving: Element) => act(() => leaving.dispatchEvent(new Event('animationend', { bubbles: true })))],
    ['no animation ran, and its exit would have ended', () => wait(flipExitMs + 500)],
  ])('the old word stays on its way out until %s; the next interval counts from then', (_, end) => {
    const first = view.host.querySelector('[data-word=projekt]')
    wait(3200)
    const words = [...view.host.querySelectorAll('[data-word]')]
    expect(words.map((w) => [w.getAttribute('data-word'), w.classList.contains('flip-word-out')])).toEqual([
      ['projekt', true],
      ['kapitel', false],
    ])
    expect(words[0]).toBe(first)
    // A character's own end event is not the word's.
    act(() => words[0].querySelector('.flip-char')!.dispatchEvent(new Event('animationend', { bubbles: true })))
    expect(view.host.querySelectorAll('[data-word]')).toHaveLength(2)
    end(words[0])
    expect([...view.host.querySelectorAll('[data-word]')].map((w) => w.getAttribute('data-word'))).toEqual(['kapitel'])
    wait(3199)
    expect(word()).toBe('kapitel')
    wait(1)
    expect(word()).toBe('skridt')
  })

  test('an unattended window keeps the word even while it is in view', () => {
    attention.attended = false
    view.render(<FlipWords words={words} duration={3200} />)
    wait(20000)
    expect(word()).toBe('projekt')
  })

  test.each([
    ['scrolled out of view', () => report(false), () => report(true)],
    [
      'paused by its owner',
      () => view.render(<FlipWords words={words} duration={3200} paused />),
      () => view.render(<FlipWords words={words} duration={3200} />),
    ],
  ])('%s, the word rests; a full duration passes once it is back before it changes', (_, rest, resume) => {
    wait(2000)
    rest()
    wait(20000)
    expect(word()).toBe('projekt')
    resume()
    wait(3199)
    expect(word()).toBe('projekt')
    wait(1)
    expect(word()).toBe('kapitel')
  })
})
