import { useEffect, type RefObject } from 'react'
import { flushSync } from 'react-dom'
import { useStoreApi } from '@xyflow/react'
import type { PhaseLane } from '../model/lanes'
import { revealShift, usePanBy } from './frozen-band'
import { cardPlaces, readingOrder } from './tab-order'
import type { BoardNode } from './types'

const tabbable =
  'a[href], button:not([disabled]), input:not([disabled]):not([type="hidden"]), select:not([disabled]), textarea:not([disabled]), [tabindex]:not([tabindex="-1"]), [contenteditable="true"]'

/** The elements that Tab stops at inside `root`, in the page's order. */
function tabStops(root: ParentNode): HTMLElement[] {
  return Array.from(root.querySelectorAll<HTMLElement>(tabbable)).filter(
    (element) => element.tabIndex >= 0 && !element.closest('[inert]') && element.getClientRects().length > 0,
  )
}

/** Where `node` lies in the page against the cards' container: before it (-1), inside it (0) or after it (1). */
function side(node: Node, container: Element): -1 | 0 | 1 {
  if (container.contains(node)) return 0
  return node.compareDocumentPosition(container) & Node.DOCUMENT_POSITION_FOLLOWING ? -1 : 1
}

const cardSelector = (id: string) => `.react-flow__node-task[data-id="${CSS.escape(id)}"]`
// Enough frames for a card panned into view to be drawn on a busy machine; a key pressed meanwhile finds the old focus.
const drawFrames = 30

/**
 * Tab and Shift+Tab take the cards in reading order, not in the order they were made, and reach the cards that lie
 * outside the view too: the board pans the next one into view before it takes the focus. The controls inside a card
 * keep their own order, and past the last card the focus leaves the cards as it would have.
 */
export function useCardTabs(shell: RefObject<HTMLElement | null>, nodes: RefObject<readonly BoardNode[]>, lanes: readonly PhaseLane[]): void {
  const flow = useStoreApi()
  const panBy = usePanBy()
  useEffect(() => {
    const element = shell.current
    if (!element) return

    const reveal = (id: string) => {
      const node = nodes.current.find((candidate) => candidate.id === id)
      const pane = element.querySelector('.react-flow__renderer')
      if (!node || !pane) return
      const [x, y, zoom] = flow.getState().transform
      const shown = pane.getBoundingClientRect()
      const left = shown.left + x + node.position.x * zoom
      const top = shown.top + y + node.position.y * zoom
      const right = left + (node.width ?? 0) * zoom
      const bottom = top + (node.height ?? 0) * zoom
      // Drawn at once, so the card is in the page when the focus goes to it.
      flushSync(() => panBy(revealShift(left, right, shown.left, shown.right), revealShift(top, bottom, shown.top, shown.bottom)))
    }

    // The card waiting for the focus: only the latest key's, and only while the focus stays where that key left it
    // (or on the page, where it falls when the pan takes the card it was on out of the page).
    let waiting = 0
    const focusCard = (id: string, last: boolean, from: Element, turn = ++waiting, frames = drawFrames) => {
      const now = document.activeElement
      // Another key, a click or a dialog moved the focus on meanwhile: the card must not take it back.
      if (turn !== waiting || (now !== from && now !== null && now !== document.body)) return
      const card = element.querySelector(cardSelector(id))
      const stops = card ? tabStops(card) : []
      const target = last ? stops.at(-1) : stops[0]
      target?.focus({ preventScroll: true })
      if (target && document.activeElement === target) return
      if (frames > 0) requestAnimationFrame(() => focusCard(id, last, from, turn, frames - 1))
    }

    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Tab' || event.ctrlKey || event.metaKey || event.altKey || event.defaultPrevented) return
      const container = element.querySelector('.react-flow__nodes')
      const from = event.target
      if (!container || !(from instanceof Element)) return
      const back = event.shiftKey
      const order = readingOrder(cardPlaces(nodes.current, lanes))
      if (order.length === 0) return
      let next: string | undefined
      const card = from.closest('.react-flow__node-task')
      if (card && container.contains(card)) {
        const stops = tabStops(card)
        const at = stops.indexOf(from as HTMLElement)
        // Between the controls of one card the page's own order holds.
        if (at < 0 || (back ? at > 0 : at < stops.length - 1)) return
        const index = order.indexOf(card.getAttribute('data-id') ?? '')
        if (index < 0) return
        next = order[index + (back ? -1 : 1)]
        if (next === undefined) {
          // Past the first or last card: the stop before or after all the cards in the page.
          const outside = tabStops(document).filter((stop) => !container.contains(stop) && !stop.contains(container))
          const beyond = back
            ? outside.findLast((stop) => stop.compareDocumentPosition(container) & Node.DOCUMENT_POSITION_FOLLOWING)
            : outside.find((stop) => container.compareDocumentPosition(stop) & Node.DOCUMENT_POSITION_FOLLOWING)
          if (!beyond) return
          event.preventDefault()
          beyond.focus()
          return
        }
      } else {
        // Coming to the cards from outside them: the first card in reading order, or the last one going back, whenever
        // the page's next stop lies past the cards' place, as it does when none of them is drawn.
        const near = back ? 1 : -1
        if (side(from, container) !== near) return
        const neighbour = back
          ? tabStops(document).findLast((stop) => stop.compareDocumentPosition(from) & Node.DOCUMENT_POSITION_FOLLOWING)
          : tabStops(document).find((stop) => from.compareDocumentPosition(stop) & Node.DOCUMENT_POSITION_FOLLOWING)
        if (neighbour && side(neighbour, container) === near) return
        next = back ? order.at(-1) : order[0]
      }
      if (next === undefined) return
      event.preventDefault()
      reveal(next)
      focusCard(next, back, from)
    }
    element.addEventListener('keydown', onKey)
    return () => element.removeEventListener('keydown', onKey)
  }, [shell, nodes, lanes, flow, panBy])
}
