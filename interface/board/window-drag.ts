import { useCallback, useEffect, useRef } from 'react'

export interface WindowDragHandlers {
  move(event: PointerEvent): void
  /** The release; the listeners are already gone. */
  up(event: PointerEvent): void
  /** A pointer cancel, a newer drag or the removal of the board: nothing may be written. */
  cancel(): void
}

/**
 * Runs a drag on window-level pointer listeners, so it keeps going when the pointer leaves the handle.
 * Only one drag runs per hook; unmounting ends a running one as a cancel.
 */
export function useWindowDrag(): (handlers: WindowDragHandlers) => void {
  const stopRunning = useRef<(() => void) | null>(null)

  useEffect(() => () => stopRunning.current?.(), [])

  return useCallback((handlers: WindowDragHandlers) => {
    stopRunning.current?.()
    const detach = () => {
      window.removeEventListener('pointermove', onMove)
      window.removeEventListener('pointerup', onUp)
      window.removeEventListener('pointercancel', onCancel)
      stopRunning.current = null
    }
    const onMove = (event: PointerEvent) => handlers.move(event)
    const onUp = (event: PointerEvent) => {
      detach()
      handlers.up(event)
    }
    const onCancel = () => {
      detach()
      handlers.cancel()
    }
    window.addEventListener('pointermove', onMove)
    window.addEventListener('pointerup', onUp)
    window.addEventListener('pointercancel', onCancel)
    stopRunning.current = onCancel
  }, [])
}
