import { useEffect, type RefObject } from 'react'
import { focusHomeEvent } from '../kit/focus-home'

// What the focus rests on in the board, each kind looked for first among its own, then the other; the empty board's button last.
const homeKinds = ['.react-flow__node-task .post-it', '.phase-name']
const emptyBoard = '.board-empty button'

const centre = (element: Element) => {
  const rect = element.getBoundingClientRect()
  return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 }
}

/** The element of the list nearest to the point, or null for an empty list. */
function nearest(elements: readonly HTMLElement[], point: { x: number; y: number }): HTMLElement | null {
  let best: HTMLElement | null = null
  let bestDistance = Infinity
  for (const element of elements) {
    const at = centre(element)
    const distance = Math.hypot(at.x - point.x, at.y - point.y)
    if (distance < bestDistance) {
      best = element
      bestDistance = distance
    }
  }
  return best
}

/**
 * The board is the focus home of what it draws: when a card or phase that had the focus is deleted from a menu,
 * dialog or panel, the focus goes on to the card or phase nearest to where the deleted one was.
 */
export function useFocusHome(homeRef: RefObject<HTMLElement | null>): void {
  useEffect(() => {
    const home = homeRef.current
    if (!home) return
    let last: { kind: string; x: number; y: number } | null = null
    const onFocusIn = (event: FocusEvent) => {
      const target = event.target
      if (!(target instanceof HTMLElement)) return
      const kind = homeKinds.find((selector) => target.matches(selector))
      if (kind) last = { kind, ...centre(target) }
    }
    const onHome = (event: Event) => {
      const point = last ?? centre(home)
      const kinds = last ? [last.kind, ...homeKinds.filter((kind) => kind !== last?.kind)] : homeKinds
      for (const kind of [...kinds, emptyBoard]) {
        const found = nearest(Array.from(home.querySelectorAll<HTMLElement>(kind)), point)
        if (!found) continue
        found.focus({ preventScroll: true })
        event.preventDefault()
        return
      }
    }
    home.addEventListener('focusin', onFocusIn)
    home.addEventListener(focusHomeEvent, onHome)
    return () => {
      home.removeEventListener('focusin', onFocusIn)
      home.removeEventListener(focusHomeEvent, onHome)
    }
  }, [homeRef])
}
