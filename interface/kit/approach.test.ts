// @vitest-environment jsdom
import { describe, expect, test, vi } from 'vitest'
import { createApproach } from './approach'

// A few tasks later; on a busy machine the approach's own next task, a message, may still be on its way.
const nextTask = () => new Promise<void>((done) => setTimeout(done, 5))
// Until the approach's own task has built the control: it comes through a message channel, not a timer.
const built = (approach: ReturnType<typeof createApproach>) => vi.waitFor(() => expect(approach.armed()).toBe(true), { timeout: 10_000 })
const press = (type: 'pointerdown' | 'pointerup') => window.dispatchEvent(new Event(type))

describe('createApproach', () => {
  test('a press on the stand-in builds at once; a plain approach in the next task; a focus at once', async () => {
    const opened = createApproach()
    opened.arm('open')
    expect([opened.armed(), opened.arrival()]).toEqual([true, 'open'])

    const approached = createApproach()
    approached.arm()
    expect(approached.armed()).toBe(false)
    await built(approached)
    expect(approached.arrival()).toBe('none')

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
    await built(approach)
    expect([approach.arrival(), renders, swaps]).toEqual(['focus', 1, ['swap']])
    approach.arm('open')
    expect([approach.arrival(), renders]).toEqual(['open', 2])
    approach.arm('focus')
    expect([approach.arrival(), renders]).toEqual(['open', 2])
  })
})
