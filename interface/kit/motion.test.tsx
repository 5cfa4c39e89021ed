// @vitest-environment jsdom
import { act } from 'react'
import { createRoot } from 'react-dom/client'
import { MotionConfig } from 'motion/react'
import { afterEach, describe, expect, test } from 'vitest'
import { motionOff } from './motion'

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

afterEach(() => {
  document.documentElement.className = ''
  document.body.innerHTML = ''
})

describe('motionOff', () => {
  test('motion is on before a workspace has loaded and follows the animations setting live', async () => {
    const probe = mount()
    expect(probe.text()).toBe('on')
    await act(async () => document.documentElement.classList.add('no-motion'))
    expect(probe.text()).toBe('off')
    await act(async () => document.documentElement.classList.remove('no-motion'))
    expect(probe.text()).toBe('on')
  })

  test('a reduced-motion preference reported at mount holds for the component lifetime', () => {
    const probe = mount('always')
    expect(probe.text()).toBe('off')
    probe.rerender('never')
    expect(probe.text()).toBe('off')
  })
})
