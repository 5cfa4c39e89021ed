// @vitest-environment jsdom
import { act, useLayoutEffect } from 'react'
import { afterEach, beforeEach, expect, test, vi } from 'vitest'
import { mount } from '../kit/testing/mount'
import type { SaveStatus } from '../state/store-types'
import { createDefaultWorkspace } from '../model/factories'
import { savingLostText as lost } from '../state/store'
import { saveAnnouncement, saveFailedAnnouncement as failed, saveMendedAnnouncement as mended, savedShownAfter, useShownStatus } from './shown-save-status'

// Every commit, as the store's status and the shown one.
let commits: [SaveStatus, SaveStatus][] = []
beforeEach(() => {
  vi.useFakeTimers()
  commits = []
})
afterEach(() => {
  vi.useRealTimers()
})

function Shown({ status }: { status: SaveStatus }) {
  const shown = useShownStatus(status)
  useLayoutEffect(() => void commits.push([status, shown]))
  return <>{shown}</>
}

/** Renders each step's status, then lets its time pass; returns what the top bar shows after each step. */
function play(steps: Step[]): string[] {
  const view = mount()
  return steps.map(([status, wait]) => {
    view.render(<Shown status={status} />)
    act(() => vi.advanceTimersByTime(wait))
    return view.host.textContent ?? ''
  })
}

type Step = [SaveStatus, number]
const quiet = savedShownAfter
test.each<[string, Step[], SaveStatus[]]>([
  ['a quick save shows as saving until the store has said saved for the quiet time', [['saved', 0], ['saving', 20], ['saved', quiet - 1], ['saved', 1]], ['saved', 'saving', 'saving', 'saved']],
  ['a slow save shows as saving from its start', [['saved', 0], ['saving', 5000], ['saved', quiet]], ['saved', 'saving', 'saved']],
  ['a new save within the quiet time starts it again', [['saving', 10], ['saved', quiet - 1], ['saving', 10], ['saved', quiet - 1], ['saved', 1]], ['saving', 'saving', 'saving', 'saving', 'saved']],
  ['a failure shows at once after a save', [['saved', 0], ['saving', 10], ['error', 0]], ['saved', 'saving', 'error']],
  ['a failure shows at once straight from saved', [['saved', 0], ['error', 0]], ['saved', 'error']],
  ['a failure stays while later saves fail, and saved waits the quiet time after the first to succeed', [['error', 0], ['saving', 30], ['error', 5000], ['saved', quiet - 1], ['saved', 1]], ['error', 'saving', 'error', 'saving', 'saved']],
  ['opened with the store saved, it says so at once', [['saved', 0]], ['saved']],
])('%s', (_, steps, shown) => {
  expect(play(steps)).toEqual(shown)
  expect(commits.filter(([status, shown]) => shown === 'saved' && status !== 'saved')).toEqual([])
})

test('keys typed a normal pace apart change the status once to saving and once back', () => {
  const keys = [100, 300, 150, 250, 120].flatMap((pause): Step[] => [['saving', 15], ['saved', pause]])
  play([['saved', 0], ...keys, ['saved', quiet]])
  const changes = commits.map(([, shown]) => shown).filter((shown, at, all) => shown !== all[at - 1])
  expect(changes).toEqual(['saved', 'saving', 'saved'])
})

// Each step is the store's status with a workspace loaded (or, "load", a failed load; "lost", storage lost); the list is what the region says after each.
const workspace = createDefaultWorkspace()
test.each<[string, (SaveStatus | 'load' | 'lost')[], string[]]>([
  ['saves that succeed say nothing', ['saving', 'saved', 'saving', 'saved'], ['', '', '', '']],
  ['a failure is said as it begins, not again while tries fail or later saves wait', ['saving', 'error', 'error', 'error'], ['', failed, failed, failed]],
  ['working again is said once the saves have caught up, and a new failure after it', ['error', 'saving', 'saved', 'saving', 'saved', 'error'], [failed, failed, mended, mended, mended, failed]],
  ['a failed load is the start-up screen’s to tell', ['load', 'saving', 'saved'], ['', '', '']],
  ['storage lost with nothing unsaved says what happened and how to keep the work, once', ['saved', 'lost', 'lost'], ['', lost, lost]],
  ['storage lost after a failure says so in place of the failure', ['saving', 'error', 'lost'], ['', failed, lost]],
])('the status region: %s', (_, steps, said) => {
  let last = ''
  const state = (step: SaveStatus | 'load' | 'lost') =>
    step === 'load'
      ? { workspace: null, saveStatus: 'error' as const, storageLost: false }
      : step === 'lost'
        ? { workspace, saveStatus: 'error' as const, storageLost: true }
        : { workspace, saveStatus: step, storageLost: false }
  const seen = steps.map((step) => (last = saveAnnouncement(last, state(step))))
  expect(seen).toEqual(said)
})
