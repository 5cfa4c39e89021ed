import type { RefObject } from 'react'
import { centre, useFocusArea, type AreaRule } from '../kit/focus-successor'

// What the focus rests on in the board, each kind looked for first among its own, then the other; the empty board's button last.
const homeKinds = ['.react-flow__node-task .post-it', '.phase-name']
const emptyBoard = '.board-empty button'

const distance = (element: Element, point: { x: number; y: number }) => {
  const at = centre(element)
  return Math.hypot(at.x - point.x, at.y - point.y)
}

/** The card or phase nearest to where the last one focused was, its own kind first. */
const nearestHome: AreaRule = (board, last) => {
  const point = last?.at ?? centre(board)
  const kind = homeKinds.find((selector) => last?.item.matches(selector))
  for (const selector of [...(kind ? [kind] : []), ...homeKinds.filter((other) => other !== kind), emptyBoard]) {
    const found = Array.from(board.querySelectorAll<HTMLElement>(selector)).reduce<HTMLElement | null>(
      (best, element) => (best && distance(best, point) <= distance(element, point) ? best : element),
      null,
    )
    if (found) return found
  }
  return null
}

/** When a card or phase that had the focus is deleted, the focus goes on to the one nearest where it was. */
export const useFocusHome = (board: RefObject<HTMLElement | null>) => useFocusArea(board, homeKinds.join(', '), nearestHome)
