// @vitest-environment jsdom
import { describe, expect, test } from 'vitest'
import { createApproach } from './approach'

// A few tasks later: the approach's own next task has run by then.
const nextTask = () => new Promise<void>((done) => setTimeout(done, 5))
const press = (type: 'pointerdown' | 'pointerup') => window.dispatchEvent(new Event(type))

describe('createApproach', () => {
  test('a press on the stand-in builds at once; a plain approach in the next task; a focus at once', async () => {
    const opened = createApproach()
    opened.arm('open')
    expect([opened.armed(), opened.arrival()]).toEqual([true, 'open'])

    const approached = createApproach()
    approached.arm()
    expect(approached.armed()).toBe(false)
    await nextTask()
    expect([approached.armed(), approached.arrival()]).toEqual([true, 'none'])

    const focused = createApproach()
    focused.arm('focus')
    expect([focused.armed(), focused.arrival()]).toEqual([true, 'focus'])
  })

  test('while a press is under way an approach or focus waits until the task after its release; the strongest arrival wins', async () => {
    const swaps: string[] = []
    const approach = createApproach((build) => {
      swaps.push('swap')
      build()
    })
    let renders = 0
    approach.subscribe(() => renders++)
    press('pointerdown')
    approach.arm('focus')
    approach.arm()
    await nextTask()
    expect(approach.armed()).toBe(false)
    press('pointerup')
    // The click that follows the release comes in the same task: still nothing built.
    expect(approach.armed()).toBe(false)
    await nextTask()
    expect([approach.armed(), approach.arrival(), renders, swaps]).toEqual([true, 'focus', 1, ['swap']])
    approach.arm('open')
    expect([approach.arrival(), renders]).toEqual(['open', 2])
    approach.arm('focus')
    expect([approach.arrival(), renders]).toEqual(['open', 2])
  })
})
