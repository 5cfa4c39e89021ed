// @vitest-environment jsdom
import { act } from 'react'
import { createRoot } from 'react-dom/client'
import { MotionConfig } from 'motion/react'
import { afterEach, describe, expect, test } from 'vitest'
import { createDefaultWorkspace } from '../model/factories'
import { appStore } from '../state/store'
import { motionOff } from './motion'
import { seedStore } from '../state/testing/seed'

Object.assign(globalThis, { IS_REACT_ACT_ENVIRONMENT: true })

function Probe() {
  return <output>{motionOff() ? 'off' : 'on'}</output>
}

function mount(reducedMotion: 'user' | 'always' | 'never' = 'user') {
  const host = document.createElement('div')
  document.body.append(host)
  const root = createRoot(host)
  const render = (mode: typeof reducedMotion) =>
    act(() =>
      root.render(
        <MotionConfig reducedMotion={mode}>
          <Probe />
        </MotionConfig>,
      ),
    )
  render(reducedMotion)
  return { text: () => host.textContent, rerender: render }
}

const setAnimations = (animations: boolean) => {
  const workspace = createDefaultWorkspace()
  workspace.settings.animations = animations
  act(() => seedStore(appStore, { workspace }))
}

afterEach(() => {
  seedStore(appStore, { workspace: null })
  document.body.innerHTML = ''
})

describe('motionOff', () => {
  test('motion is on before a workspace has loaded and follows the animations setting live', () => {
    const probe = mount()
    expect(probe.text()).toBe('on')
    setAnimations(false)
    expect(probe.text()).toBe('off')
    setAnimations(true)
    expect(probe.text()).toBe('on')
  })

  test('a reduced-motion preference reported at mount holds for the component lifetime', () => {
    const probe = mount('always')
    expect(probe.text()).toBe('off')
    probe.rerender('never')
    expect(probe.text()).toBe('off')
  })
})
