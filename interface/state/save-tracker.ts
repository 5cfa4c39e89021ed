import type { SaveStatus } from './store-types'

/**
 * The one rule for the save status, fed by every save the store queues: "error" from a failed save until a later save
 * succeeds, else "saved" once the latest save has succeeded, else "saving". Saves are numbered in the order they are
 * queued, which is the order the persistence client writes them in.
 */
export function createSaveTracker() {
  let queued = 0
  let succeeded = 0
  let failed = 0
  return {
    /** This save's number. */
    queue: () => ++queued,
    settled(save: number, ok: boolean): void {
      if (ok) succeeded = Math.max(succeeded, save)
      else failed = Math.max(failed, save)
    },
    /** Whether a later save is queued behind this one, and so tries again in its place. */
    followed: (save: number) => save < queued,
    status(): SaveStatus {
      if (failed > succeeded) return 'error'
      return succeeded === queued ? 'saved' : 'saving'
    },
  }
}
