// @vitest-environment jsdom
import { beforeEach, describe, expect, test, vi } from 'vitest'
import { mount, type Mounted } from '../kit/testing/mount'
import { useWindowDrag, type WindowDragHandlers } from './window-drag'

describe('useWindowDrag', () => {
  let view: Mounted
  let start: (handlers: WindowDragHandlers) => void

  function Probe() {
    start = useWindowDrag()
    return null
  }

  const handlers = () => ({ move: vi.fn(), up: vi.fn(), cancel: vi.fn() })
  const fire = (type: string) => window.dispatchEvent(new Event(type))

  beforeEach(() => {
    view = mount(<Probe />)
  })

  test('follows moves on the window and ends with one release', () => {
    const drag = handlers()
    start(drag)
    fire('pointermove')
    fire('pointermove')
    fire('pointerup')
    fire('pointermove')
    fire('pointerup')
    expect(drag.move).toHaveBeenCalledTimes(2)
    expect(drag.up).toHaveBeenCalledTimes(1)
    expect(drag.cancel).not.toHaveBeenCalled()
  })

  test('a pointer cancel ends the drag without a release', () => {
    const drag = handlers()
    start(drag)
    fire('pointercancel')
    fire('pointerup')
    expect(drag.cancel).toHaveBeenCalledTimes(1)
    expect(drag.up).not.toHaveBeenCalled()
  })

  test('removing the board cancels a running drag, and a later release writes nothing', () => {
    const drag = handlers()
    start(drag)
    view.unmount()
    fire('pointerup')
    expect(drag.cancel).toHaveBeenCalledTimes(1)
    expect(drag.up).not.toHaveBeenCalled()
  })

  test('a new drag cancels the one still running', () => {
    const first = handlers()
    const second = handlers()
    start(first)
    start(second)
    fire('pointerup')
    expect(first.cancel).toHaveBeenCalledTimes(1)
    expect(first.up).not.toHaveBeenCalled()
    expect(second.up).toHaveBeenCalledTimes(1)
  })
})
