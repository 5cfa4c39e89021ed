// @vitest-environment jsdom
import { act } from 'react'
import { createRoot, type Root } from 'react-dom/client'
import { afterEach, beforeEach, expect, test, vi } from 'vitest'
import type { SaveStatus } from '../state/store-types'
import { savingShownAfter, useShownStatus } from './shown-save-status'

let host: HTMLDivElement
let root: Root
beforeEach(() => {
  ;(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true
  vi.useFakeTimers()
  host = document.createElement('div')
  document.body.append(host)
  root = createRoot(host)
})
afterEach(() => {
  act(() => root.unmount())
  host.remove()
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
  const seen: string[] = []
  for (const [status, wait] of steps) {
    act(() => root.render(<Shown status={status} />))
    act(() => vi.advanceTimersByTime(wait))
    seen.push(host.textContent ?? '')
  }
  expect(seen).toEqual(shown)
})
