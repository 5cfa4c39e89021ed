import { describe, expect, it } from 'vitest'
import type { BoardActions } from '../board/types'
import { boardWaitLimit, createBoardLink, type BoardLinkClock } from './board-link'

// A clock moved by hand: timers fire as time passes, frames when the test draws one.
function manualClock() {
  let time = 0
  let timers: { at: number; run: () => void }[] = []
  let frames: (() => void)[] = []
  const clock: BoardLinkClock = {
    now: () => time,
    frame: (callback) => void frames.push(callback),
    timeout: (callback, ms) => {
      const timer = { at: time + ms, run: callback }
      timers.push(timer)
      return () => void (timers = timers.filter((other) => other !== timer))
    },
  }
  return {
    clock,
    pass(ms: number) {
      const end = time + ms
      for (;;) {
        const next = timers.filter((timer) => timer.at <= end).sort((a, b) => a.at - b.at)[0]
        if (!next) break
        time = next.at
        timers = timers.filter((timer) => timer !== next)
        next.run()
      }
      time = end
    },
    draw() {
      const due = frames
      frames = []
      for (const frame of due) frame()
    },
  }
}

const board = (projectId: string, zooms: string[]) => ({ projectId, zoomSelected: () => zooms.push(projectId) }) as unknown as BoardActions

describe('board link: a jump zooms once the board of its project has drawn', () => {
  it('with that board already shown, at the delay and not before', () => {
    const { clock, pass, draw } = manualClock()
    const link = createBoardLink(clock)
    const zooms: string[] = []
    link.handOver(board('a', zooms))
    draw()
    link.whenShown('a', 300, (actions) => actions.zoomSelected())
    pass(299)
    expect(zooms).toEqual([])
    pass(1)
    expect(zooms).toEqual(['a'])
  })

  it('from the board of another project, or a board left earlier, only on the new board after its first frame', () => {
    const { clock, pass, draw } = manualClock()
    const link = createBoardLink(clock)
    const zooms: string[] = []
    link.handOver(board('a', zooms))
    draw()
    link.handOver(null)
    // Board "a" was left; its actions stay for the shell, the jump to "b" and back to "a" waits.
    expect(link.current?.projectId).toBe('a')
    link.handOver(board('b', zooms))
    draw()
    link.whenShown('a', 300, (actions) => actions.zoomSelected())
    pass(2000)
    expect(zooms).toEqual([])
    link.handOver(null)
    link.handOver(board('a', zooms))
    pass(100)
    expect(zooms).toEqual([])
    draw()
    expect(zooms).toEqual(['a'])
    // New actions from the same board (an edit) run nothing again.
    link.handOver(board('a', zooms))
    pass(1000)
    expect(zooms).toEqual(['a'])
  })

  it('gives up when the board does not come in time, and a cancelled jump never zooms', () => {
    const { clock, pass, draw } = manualClock()
    const link = createBoardLink(clock)
    const zooms: string[] = []
    link.whenShown('a', 300, (actions) => actions.zoomSelected())
    const cancel = link.whenShown('b', 300, (actions) => actions.zoomSelected())
    cancel()
    pass(boardWaitLimit)
    link.handOver(board('a', zooms))
    draw()
    link.handOver(null)
    link.handOver(board('b', zooms))
    draw()
    pass(1000)
    expect(zooms).toEqual([])
  })
})
