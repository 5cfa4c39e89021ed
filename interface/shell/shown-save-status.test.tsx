// @vitest-environment jsdom
import { act } from 'react'
import { afterEach, beforeEach, expect, test, vi } from 'vitest'
import { mount } from '../kit/testing/mount'
import type { SaveStatus } from '../state/store-types'
import { createDefaultWorkspace } from '../model/factories'
import { saveAnnouncement, saveFailedAnnouncement as failed, saveMendedAnnouncement as mended, savingShownAfter, useShownStatus } from './shown-save-status'

beforeEach(() => {
  vi.useFakeTimers()
})
afterEach(() => {
  vi.useRealTimers()
})

function Shown({ status }: { status: SaveStatus }) {
  return <>{useShownStatus(status)}</>
}

// Each step sets the store's status, then lets time pass; the list is what the top bar shows after each step.
type Step = [SaveStatus, number]
test.each<[string, Step[], SaveStatus[]]>([
  ['a quick save never shows as saving', [['saved', 0], ['saving', 20], ['saved', 500]], ['saved', 'saved', 'saved']],
  ['keys faster than the delay keep the status still', [['saved', 0], ['saving', 40], ['saved', 5], ['saving', 40], ['saved', 5]], ['saved', 'saved', 'saved', 'saved', 'saved']],
  ['a slow save shows as saving once the delay has passed', [['saved', 0], ['saving', savingShownAfter - 1], ['saving', 1], ['saved', 0]], ['saved', 'saved', 'saving', 'saved']],
  ['the next quick save after a slow one hides it again', [['saving', savingShownAfter], ['saved', 0], ['saving', 30]], ['saving', 'saved', 'saved']],
  ['a failure shows at once and stays while a quick retry runs', [['saving', 10], ['error', 0], ['saving', 30], ['saved', 0]], ['saved', 'error', 'error', 'saved']],
])('%s', (_, steps, shown) => {
  const view = mount()
  const seen: string[] = []
  for (const [status, wait] of steps) {
    view.render(<Shown status={status} />)
    act(() => vi.advanceTimersByTime(wait))
    seen.push(view.host.textContent ?? '')
  }
  expect(seen).toEqual(shown)
})

// Each step is the store's status with a workspace loaded (or, "load", a failed load); the list is what the region says after each.
const workspace = createDefaultWorkspace()
test.each<[string, (SaveStatus | 'load')[], string[]]>([
  ['saves that succeed say nothing', ['saving', 'saved', 'saving', 'saved'], ['', '', '', '']],
  ['a failure is said as it begins, not again while tries fail or later saves wait', ['saving', 'error', 'error', 'error'], ['', failed, failed, failed]],
  ['working again is said once the saves have caught up, and a new failure after it', ['error', 'saving', 'saved', 'saving', 'saved', 'error'], [failed, failed, mended, mended, mended, failed]],
  ['a failed load is the start-up screen’s to tell', ['load', 'saving', 'saved'], ['', '', '']],
])('the status region: %s', (_, steps, said) => {
  let last = ''
  const seen = steps.map((step) => (last = saveAnnouncement(last, step === 'load' ? { workspace: null, saveStatus: 'error' } : { workspace, saveStatus: step })))
  expect(seen).toEqual(said)
})
