// @vitest-environment jsdom
import { useState } from 'react'
import { flushSync } from 'react-dom'
import { createRoot, type Root } from 'react-dom/client'
import { afterEach, beforeEach, describe, expect, test, vi } from 'vitest'
import { deferred } from './deferred'

describe('deferred', () => {
  let host: HTMLDivElement
  let root: Root
  beforeEach(() => {
    // Rendered as in the page, outside act(), since React reveals arrived content on a timer of its own.
    ;(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = false
    host = document.createElement('div')
    document.body.append(host)
    root = createRoot(host)
  })
  afterEach(() => {
    root.unmount()
    host.remove()
  })

  // A stateful part, so a remount would show as a lost count.
  function Counter({ label }: { label: string }) {
    const [count, setCount] = useState(0)
    return <button onClick={() => setCount(count + 1)}>{`${label} ${count}`}</button>
  }

  test('holds its place empty until the code arrives, then keeps its state across renders', async () => {
    let open!: () => void
    const opened = new Promise<void>((resolve) => (open = resolve))
    let loads = 0
    const Part = deferred('Part', () => {
      loads += 1
      return opened.then(() => Counter)
    })
    flushSync(() => root.render(<Part label="a" />))
    expect(host.textContent).toBe('')
    open()
    await vi.waitFor(() => expect(host.textContent).toBe('a 0'))
    flushSync(() => host.querySelector('button')!.click())
    flushSync(() => root.render(<Part label="b" />))
    expect(host.textContent).toBe('b 1')
    expect(loads).toBe(1)
  })

  test('fetched ahead, it shows in the very render that mounts it', async () => {
    const Part = deferred('Part', () => Promise.resolve(Counter))
    await Part.load()
    flushSync(() => root.render(<Part label="c" />))
    expect(host.textContent).toBe('c 0')
  })

  test('a failed fetch is tried again by the next load', async () => {
    let attempts = 0
    const Part = deferred('Part', () => (++attempts === 1 ? Promise.reject(new Error('offline')) : Promise.resolve(Counter)))
    await expect(Part.load()).rejects.toThrow('offline')
    await expect(Part.load()).resolves.toBe(Counter)
    expect(attempts).toBe(2)
  })
})
