import type { BoardActions } from '../board/types'

/** A jump that waits longer than this for its board gives up: the board shown by then is not the one it opened. */
export const boardWaitLimit = 10_000

/** The shell's hold on the board: the actions it handed over last, and whether it is on screen now. */
export interface BoardLink {
  /** The actions the board handed over last, kept after it is left. */
  readonly current: BoardActions | null
  /** The board's hand-over: its actions whenever they change, null when it goes. */
  handOver(actions: BoardActions | null): void
  /**
   * Runs `run` with the board of `projectId` once that board is on screen and has drawn a frame, and no earlier
   * than `delay` ms from now; returns a cancel.
   */
  whenShown(projectId: string, delay: number, run: (actions: BoardActions) => void): () => void
}

export interface BoardLinkClock {
  now(): number
  frame(callback: () => void): void
  timeout(callback: () => void, ms: number): () => void
}

const browserClock: BoardLinkClock = {
  now: () => performance.now(),
  frame: (callback) => void requestAnimationFrame(() => callback()),
  timeout: (callback, ms) => {
    const timer = window.setTimeout(callback, ms)
    return () => window.clearTimeout(timer)
  },
}

export function createBoardLink(clock: BoardLinkClock = browserClock): BoardLink {
  let current: BoardActions | null = null
  let live: BoardActions | null = null
  // Counts the boards that came; a board counts as drawn once a frame has passed since it came.
  let arrival = 0
  let drawn = false
  const waiting = new Set<() => void>()
  const wake = () => {
    for (const attempt of [...waiting]) attempt()
  }
  return {
    get current() {
      return current
    },
    handOver(actions) {
      const came = actions !== null && live === null
      live = actions
      if (!actions) {
        drawn = false
        return
      }
      current = actions
      if (!came) return wake()
      const board = ++arrival
      clock.frame(() => {
        if (board !== arrival || live === null) return
        drawn = true
        wake()
      })
    },
    whenShown(projectId, delay, run) {
      const start = clock.now()
      let stopTimer = () => {}
      const stop = () => {
        waiting.delete(attempt)
        stopTimer()
      }
      const attempt = () => {
        const waited = clock.now() - start
        if (waited >= boardWaitLimit) return stop()
        if (!live || !drawn || live.projectId !== projectId) return
        if (waited < delay) return
        const board = live
        stop()
        run(board)
      }
      waiting.add(attempt)
      const stopDelay = clock.timeout(attempt, delay)
      const stopLimit = clock.timeout(attempt, boardWaitLimit)
      stopTimer = () => {
        stopDelay()
        stopLimit()
      }
      return stop
    },
  }
}
