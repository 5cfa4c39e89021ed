// @vitest-environment jsdom
import { describe, expect, test } from 'vitest'
import { releaseEndedAnimations } from './ended-animations'

/** Stands in for the web view's Animation: jsdom has no Web Animations. */
class FakeAnimation extends EventTarget {
  playState: AnimationPlayState = 'running'
  effect: { getTiming: () => { fill: FillMode }; target: Element } | null
  timeline: object | null = {}

  constructor(target: Element, fill: FillMode) {
    super()
    this.effect = { getTiming: () => ({ fill }), target }
  }
}

function animated(fill: FillMode, connected = true): FakeAnimation {
  const fakeWindow = { Element: { prototype: { animate: function (this: Element) { return new FakeAnimation(this, fill) } } } }
  releaseEndedAnimations(fakeWindow as unknown as typeof globalThis)
  const element = document.createElement('span')
  if (connected) document.body.append(element)
  return (fakeWindow.Element.prototype.animate as unknown as (this: Element) => FakeAnimation).call(element)
}

describe('an animation gives up its effect and timeline once it has ended', () => {
  test.each<[string, AnimationPlayState, 'cancel' | 'finish', FillMode, boolean, boolean]>([
    // what, state when the event arrives, event, fill, target connected, released
    ['cancelled (as the motion library ends each of its own)', 'idle', 'cancel', 'both', true, true],
    ['finished without a fill', 'finished', 'finish', 'none', true, true],
    ['finished with the default fill', 'finished', 'finish', 'auto', true, true],
    ['finished, its end kept by a forward fill', 'finished', 'finish', 'forwards', true, false],
    ['finished with both fills', 'finished', 'finish', 'both', true, false],
    ['finished with a forward fill on a removed element', 'finished', 'finish', 'forwards', false, true],
    ['cancelled, then played again before the event came', 'running', 'cancel', 'none', true, false],
    ['finished, then played again before the event came', 'running', 'finish', 'none', true, false],
  ])('%s', (_, state, event, fill, connected, released) => {
    const animation = animated(fill, connected)
    animation.playState = state
    animation.dispatchEvent(new Event(event))
    expect([animation.effect === null, animation.timeline === null]).toEqual([released, released])
  })
})
