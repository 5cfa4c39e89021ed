// One way for jsdom tests to put React on the page: a host in the body, its root, and both gone after each test.
import { act, type ReactNode } from 'react'
import { flushSync } from 'react-dom'
import { createRoot, type Root } from 'react-dom/client'
import { afterEach } from 'vitest'

export interface Mounted {
  host: HTMLDivElement
  root: Root
  /** Renders into the host and returns once React has committed it. */
  render(element: ReactNode): void
  /** Unmounts and removes the host; a second call does nothing. */
  unmount(): void
}

export interface MountOptions {
  /**
   * false renders as the page does, outside act() (by flushSync), for what React schedules on timers of its own;
   * the default wraps every render in act().
   */
  act?: boolean
}

const mounted = new Set<Mounted>()

/** A fresh host and root, optionally with a first element rendered; unmounted after the test if still there. */
export function mount(element?: ReactNode, { act: inAct = true }: MountOptions = {}): Mounted {
  ;(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = inAct
  const commit = (work: () => void) => (inAct ? act(work) : flushSync(work))
  const host = document.body.appendChild(document.createElement('div'))
  const root = createRoot(host)
  const view: Mounted = {
    host,
    root,
    render: (next) => commit(() => root.render(next)),
    unmount: () => {
      if (!mounted.delete(view)) return
      commit(() => root.unmount())
      host.remove()
    },
  }
  mounted.add(view)
  if (element !== undefined) view.render(element)
  return view
}

afterEach(() => {
  for (const view of [...mounted]) view.unmount()
})
