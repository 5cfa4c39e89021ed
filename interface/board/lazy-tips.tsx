import { useState, useSyncExternalStore, type ReactElement, type RefObject } from 'react'
import { flushSync } from 'react-dom'
import { createApproach } from '../kit/approach'
import { WithTooltip } from '../kit/tooltip'

const focusable = 'button, [tabindex], textarea, input'

export interface LazyTips {
  /** Whether the tooltips are made; `LazyTip` follows it without a render of the part that holds it. */
  made: () => boolean
  subscribe: (listener: () => void) => () => void
  /** For the scope element: the pointer or the focus reaching it makes the tooltips. */
  onPointerEnter: () => void
  onFocus: () => void
}

/**
 * Tooltips for a part drawn many times over (a card), made when the pointer or the focus first reaches `scope`:
 * most cards are never hovered, and each tooltip costs two renders when it is made. Only the wrapped controls render
 * again, so a card panned under a still pointer is not drawn anew. Making them replaces the trigger elements, so a
 * focused control inside hands its focus to its replacement; under the pointer the browser enters the replacement
 * with the pointer's next move, which starts the tooltip's delay.
 */
export function useLazyTips(scope: RefObject<HTMLElement | null>): LazyTips {
  const [tips] = useState(() => {
    const approach = createApproach((build) => {
      const root = scope.current
      const active = document.activeElement
      const index = root && active instanceof HTMLElement ? Array.from(root.querySelectorAll(focusable)).indexOf(active) : -1
      flushSync(build)
      if (root && index >= 0 && !active?.isConnected) root.querySelectorAll<HTMLElement>(focusable)[index]?.focus({ preventScroll: true })
    })
    return { made: approach.armed, subscribe: approach.subscribe, onPointerEnter: () => approach.arm(), onFocus: () => approach.arm('focus') }
  })
  return tips
}

/** The control with its tooltip once the tips are made, else the control alone. */
export function LazyTip({ tips, label, children }: { tips: LazyTips; label: string; children: ReactElement }) {
  const on = useSyncExternalStore(tips.subscribe, tips.made)
  return on ? <WithTooltip label={label}>{children}</WithTooltip> : children
}
