export const importOpenDelayMs = 200
export const importArrivalMs = 750

export interface ImportArrivalSteps {
  /** Opens the imported project. */
  open(projectId: string): void
  /** Marks the main area for the arrival animation, or clears the mark. */
  arrival(on: boolean): void
}

/**
 * After an import: open the first imported project a moment after the dialog has left (at once with
 * animations off) and mark its arrival for a while. Returns a cancel for the timers still pending.
 */
export function scheduleImportArrival(projectId: string, animations: boolean, steps: ImportArrivalSteps): () => void {
  const timers: ReturnType<typeof setTimeout>[] = []
  timers.push(
    setTimeout(
      () => {
        steps.open(projectId)
        steps.arrival(true)
        timers.push(setTimeout(() => steps.arrival(false), importArrivalMs))
      },
      animations ? importOpenDelayMs : 0,
    ),
  )
  return () => timers.forEach(clearTimeout)
}
