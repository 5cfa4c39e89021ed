// @vitest-environment jsdom
import { act } from 'react'
import { createRoot } from 'react-dom/client'
import { afterEach, expect, test } from 'vitest'
import { useKitSettings } from '../kit/settings'
import { createDefaultWorkspace } from '../model/factories'
import type { Settings } from '../model/schema'
import { appStore } from '../state/store'
import { seedStore } from '../state/testing/seed'
import { StoreKitSettings } from './kit-settings'

Object.assign(globalThis, { IS_REACT_ACT_ENVIRONMENT: true })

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
  seedStore(appStore, { workspace: null })
  document.body.innerHTML = ''
})

test('the kit gets the defaults before a workspace and then follows its settings live', () => {
  const host = document.body.appendChild(document.createElement('div'))
  act(() =>
    createRoot(host).render(
      <StoreKitSettings>
        <Probe />
      </StoreKitSettings>,
    ),
  )
  expect(host.textContent).toBe('true da-DK undefined')
  load({ animations: false, dateFormat: 'en-US', firstDay: 'sunday' })
  expect(host.textContent).toBe('false en-US sunday')
  load({ animations: true, dateFormat: 'en-GB', firstDay: 'monday' })
  expect(host.textContent).toBe('true en-GB monday')
})
