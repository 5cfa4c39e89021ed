// @vitest-environment jsdom
import { useState } from 'react'
import { flushSync } from 'react-dom'
import { beforeEach, describe, expect, test, vi } from 'vitest'
import { mount, type Mounted } from '../kit/testing/mount'
import { deferred } from './deferred'

describe('deferred', () => {
  let view: Mounted
  beforeEach(() => {
    // Rendered as in the page, outside act(), since React reveals arrived content on a timer of its own.
    view = mount(undefined, { act: false })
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
    view.render(<Part label="a" />)
    expect(view.host.textContent).toBe('')
    open()
    await vi.waitFor(() => expect(view.host.textContent).toBe('a 0'))
    flushSync(() => view.host.querySelector('button')!.click())
    view.render(<Part label="b" />)
    expect(view.host.textContent).toBe('b 1')
    expect(loads).toBe(1)
  })

  test('fetched ahead, it shows in the very render that mounts it', async () => {
    const Part = deferred('Part', () => Promise.resolve(Counter))
    await Part.load()
    view.render(<Part label="c" />)
    expect(view.host.textContent).toBe('c 0')
  })

  test('a failed fetch is tried again by the next load', async () => {
    let attempts = 0
    const Part = deferred('Part', () => (++attempts === 1 ? Promise.reject(new Error('offline')) : Promise.resolve(Counter)))
    await expect(Part.load()).rejects.toThrow('offline')
    await expect(Part.load()).resolves.toBe(Counter)
    expect(attempts).toBe(2)
  })
})
