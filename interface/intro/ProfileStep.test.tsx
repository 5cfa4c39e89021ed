// @vitest-environment jsdom
import { act } from 'react'
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { mount, type Mounted } from '../kit/testing/mount'
import type { MicroSlatsProps } from './micro-slats/MicroSlats'

const slats = vi.hoisted(() => ({ props: [] as MicroSlatsProps[] }))
vi.mock('./micro-slats/MicroSlats', () => ({
  MicroSlats: (props: MicroSlatsProps) => {
    slats.props.push(props)
    return null
  },
}))

const { ProfileStep } = await import('./ProfileStep')

const light = { glintColor: '#6B21A8', backgroundColor: '#ffffff' }
const dark = { glintColor: '#ffffff', backgroundColor: '#120f17' }
const moving = { interactive: true, paused: false, intro: true }
const still = { interactive: false, paused: true, intro: false }
const fixed = { preset: 'swell', timeOffset: 7.2, color: '#A855F7' }

describe('profile step background', () => {
  let view: Mounted
  beforeEach(() => {
    slats.props = []
    view = mount()
  })
  afterEach(() => {
    view.unmount()
    document.documentElement.classList.remove('dark')
  })

  const render = (reduced: boolean, softwareRendering?: boolean) =>
    view.render(
      <ProfileStep
        name=""
        onName={() => {}}
        leaving={false}
        onLeave={() => {}}
        onBack={() => {}}
        onExited={() => {}}
        reduced={reduced}
        softwareRendering={softwareRendering}
      />,
    )

  test.each([
    ['light', false, false, { ...fixed, ...light, ...moving }],
    ['dark', true, false, { ...fixed, ...dark, ...moving }],
    ['light under reduced motion', false, true, { ...fixed, ...light, ...still }],
    ['dark under reduced motion', true, true, { ...fixed, ...dark, ...still }],
  ])('passes exactly the wave props in %s', (_, rootDark, reduced, expected) => {
    document.documentElement.classList.toggle('dark', rootDark)
    render(reduced)
    expect(slats.props.at(-1)).toEqual(expected)
  })

  test('a window drawn without a GPU shows the background colour and no waves', () => {
    render(false, true)
    expect(slats.props).toEqual([])
    expect(document.querySelector('.intro-micro-background')).not.toBeNull()
  })

  test('a switch of the root class renders the step again with the other colours', async () => {
    render(false)
    expect(slats.props.at(-1)).toMatchObject(light)
    await act(async () => {
      document.documentElement.classList.add('dark')
      // The class observer reports after the current task.
      await new Promise((resolve) => setTimeout(resolve, 0))
    })
    expect(slats.props.at(-1)).toMatchObject(dark)
    await act(async () => {
      document.documentElement.classList.remove('dark')
      await new Promise((resolve) => setTimeout(resolve, 0))
    })
    expect(slats.props.at(-1)).toMatchObject(light)
  })
})
