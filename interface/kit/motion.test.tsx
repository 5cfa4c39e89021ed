// @vitest-environment jsdom
import { MotionConfig } from 'motion/react'
import { describe, expect, test } from 'vitest'
import { useMotionOff } from './motion'
import { defaultKitSettings, KitSettingsProvider, type KitSettings } from './settings'
import { mount as mountRoot } from './testing/mount'

function Probe() {
  return <output>{useMotionOff() ? 'off' : 'on'}</output>
}

function mount(reducedMotion: 'user' | 'always' | 'never' = 'user') {
  const view = mountRoot()
  // The defaults are what the shell hands down before a workspace has loaded.
  let settings: KitSettings = defaultKitSettings
  const render = (mode: typeof reducedMotion) =>
    view.render(
      <MotionConfig reducedMotion={mode}>
        <KitSettingsProvider value={settings}>
          <Probe />
        </KitSettingsProvider>
      </MotionConfig>,
    )
  render(reducedMotion)
  const setAnimations = (animations: boolean) => {
    settings = { ...defaultKitSettings, animations }
    render(reducedMotion)
  }
  return { text: () => view.host.textContent, rerender: render, setAnimations }
}

describe('useMotionOff', () => {
  test('motion is on before a workspace has loaded and follows the animations setting live', () => {
    const probe = mount()
    expect(probe.text()).toBe('on')
    probe.setAnimations(false)
    expect(probe.text()).toBe('off')
    probe.setAnimations(true)
    expect(probe.text()).toBe('on')
  })

  test('a reduced-motion preference reported at mount holds for the component lifetime', () => {
    const probe = mount('always')
    expect(probe.text()).toBe('off')
    probe.rerender('never')
    expect(probe.text()).toBe('off')
  })
})
