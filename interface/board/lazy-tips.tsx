import { useCallback, useRef, useState, type ReactElement, type RefObject } from 'react'
import { flushSync } from 'react-dom'
import { WithTooltip } from '../kit/tooltip'

const focusable = 'button, [tabindex], textarea, input'

export interface LazyTips {
  /** Whether the tooltips are made. */
  on: boolean
  /** For the scope element: the pointer or the focus reaching it makes the tooltips. */
  onPointerEnter: () => void
  onFocus: () => void
}

/**
 * Tooltips for a part drawn many times over (a card), made when the pointer or the focus first reaches `scope`:
 * most cards are never hovered, and each tooltip costs two renders when it is made. Making them replaces the
 * trigger elements, so a focused control inside hands its focus to its replacement; under the pointer the
 * browser enters the replacement with the pointer's next move, which starts the tooltip's delay.
 */
export function useLazyTips(scope: RefObject<HTMLElement | null>): LazyTips {
  const [on, setOn] = useState(false)
  const made = useRef(false)
  const make = useCallback(() => {
    if (made.current) return
    made.current = true
    const root = scope.current
    const active = document.activeElement
    const index = root && active instanceof HTMLElement ? Array.from(root.querySelectorAll(focusable)).indexOf(active) : -1
    flushSync(() => setOn(true))
    if (root && index >= 0 && !active?.isConnected) root.querySelectorAll<HTMLElement>(focusable)[index]?.focus({ preventScroll: true })
  }, [scope])
  return { on, onPointerEnter: make, onFocus: make }
}

/** The control with its tooltip once `on`, else the control alone. */
export function LazyTip({ on, label, children }: { on: boolean; label: string; children: ReactElement }) {
  return on ? <WithTooltip label={label}>{children}</WithTooltip> : children
}
