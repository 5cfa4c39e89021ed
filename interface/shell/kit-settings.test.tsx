// @vitest-environment jsdom
import { act } from 'react'
import { afterEach, expect, test } from 'vitest'
import { useKitSettings } from '../kit/settings'
import { mount } from '../kit/testing/mount'
import { createDefaultWorkspace } from '../model/factories'
import type { Settings } from '../model/schema'
import { appStore } from '../state/store'
import { seedStore } from '../state/testing/seed'
import { StoreKitSettings } from './kit-settings'

function Probe() {
  const { animations, dateFormat, firstDay } = useKitSettings()
  return <output>{`${animations} ${dateFormat} ${firstDay}`}</output>
}

const load = (settings: Partial<Settings>) => {
  const workspace = createDefaultWorkspace()
  Object.assign(workspace.settings, settings)
  act(() => seedStore(appStore, { workspace }))
}

afterEach(() => {
  act(() => seedStore(appStore, { workspace: null }))
})

test('the kit gets the defaults before a workspace and then follows its settings live', () => {
  const { host } = mount(
    <StoreKitSettings>
      <Probe />
    </StoreKitSettings>,
  )
  expect(host.textContent).toBe('true da-DK undefined')
  load({ animations: false, dateFormat: 'en-US', firstDay: 'sunday' })
  expect(host.textContent).toBe('false en-US sunday')
  load({ animations: true, dateFormat: 'en-GB', firstDay: 'monday' })
  expect(host.textContent).toBe('true en-GB monday')
})
