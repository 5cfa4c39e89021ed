import { useLayoutEffect, useMemo, useRef, useState, type RefObject } from 'react'
import { measuredRows, type ListWindow } from '../kit/list-window'
import { workItemKey, workItemOffsets, type WorkColumn } from './work-rules'

// Drawn beyond the viewport on either side: a short scroll or the next Tab finds its cards already there.
const overscan = 480
// A card with its margin, before any card is measured; then the mean of those measured.
const firstCardEstimate = 162
const cardGap = 11

const sameWindows = (a: readonly ListWindow[], b: readonly ListWindow[]) => a.length === b.length && a.every((w, i) => w.from === b[i].from && w.to === b[i].to)
const covers = (a: readonly ListWindow[], b: readonly ListWindow[]) => a.length === b.length && a.every((w, i) => w.from <= b[i].from && w.to >= b[i].to)

// Before anything is laid out, the items that one window's height from a column's top holds.
const firstScreenful = (offsets: readonly Float64Array[]) => offsets.map((each) => measuredRows(each, 0, window.innerHeight))

export interface WorkWindows {
  /** For each column, the items around the viewport. */
  windows: ListWindow[]
  /** For each column, where each item starts and, last, where the items end, in CSS px below its header. */
  offsets: Float64Array[]
}

/**
 * Which items of each column of `view` (the scrolling root, holding the `.work-column` sections) to draw: those around
 * the viewport, measured once drawn, so a column of thousands of cards costs what a screenful does.
 */
export function useWorkWindows(view: RefObject<HTMLElement | null>, columns: readonly WorkColumn[]): WorkWindows {
  const measured = useRef(new Map<string, number>())
  const cards = useRef({ total: 0, count: 0, estimate: firstCardEstimate })
  // Counted up when a drawn item's height changes, as the measured heights live in a ref.
  const [version, setVersion] = useState(0)
  const [windows, setWindows] = useState<ListWindow[] | null>(null)
  const offsets = useMemo(() => {
    const { total, count } = cards.current
    const estimate = count ? total / count : firstCardEstimate
    cards.current.estimate = estimate
    return columns.map((column) => workItemOffsets(column.items, measured.current, estimate, cardGap))
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [columns, version])
  const latest = useRef(offsets)

  const update = useRef((scrolled: boolean) => {
    const root = view.current
    if (!root) return
    const box = root.getBoundingClientRect()
    // Under the browser's interface zoom the boxes read on screen are scaled; heights and offsets are not.
    const scale = root.offsetHeight ? box.height / root.offsetHeight : 1
    const bottom = Math.min(box.bottom, window.innerHeight)
    const sections = root.querySelectorAll<HTMLElement>('.work-column')
    const bands = latest.current.map((_, i) => {
      const itemsTop = sections[i]?.querySelector('header')?.getBoundingClientRect().bottom ?? box.top
      return { top: (box.top - itemsTop) / scale, bottom: (bottom - itemsTop) / scale }
    })
    const next = latest.current.map((each, i) => measuredRows(each, bands[i].top - overscan, bands[i].bottom + overscan))
    const inView = latest.current.map((each, i) => measuredRows(each, bands[i].top, bands[i].bottom))
    // A scroll draws exactly the items around the viewport; a measurement or resize keeps those drawn while they hold the ones in view.
    setWindows((current) => {
      if (!scrolled && covers(current ?? firstScreenful(latest.current), inView)) return current
      return current && sameWindows(current, next) ? current : next
    })
  }).current

  useLayoutEffect(() => {
    latest.current = offsets
    update(false)
  }, [offsets, update])

  useLayoutEffect(() => {
    const root = view.current
    if (!root) return
    const onScroll = () => update(true)
    root.addEventListener('scroll', onScroll, { passive: true })
    const resize = new ResizeObserver(() => update(false))
    resize.observe(root)
    return () => {
      root.removeEventListener('scroll', onScroll)
      resize.disconnect()
    }
  }, [view, update])

  // Measured after every drawing; drawn again only for a height other than the one its place was reckoned with, so it settles.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useLayoutEffect(() => {
    const root = view.current
    if (!root) return
    let changed = false
    for (const element of root.querySelectorAll<HTMLElement>('.work-column > .work-card, .work-column > .work-placeholder')) {
      if (!element.offsetHeight) continue
      const card = element.classList.contains('work-card')
      const key = card ? workItemKey('card', element.dataset.taskId!) : workItemKey('placeholder', element.dataset.placeholderId!)
      const height = element.offsetHeight + cardGap
      const before = measured.current.get(key)
      if (before !== undefined && Math.abs(before - height) < 0.5) continue
      measured.current.set(key, height)
      if (card) {
        cards.current.total += height - (before ?? 0)
        cards.current.count += before === undefined ? 1 : 0
      }
      const reckoned = before ?? (card ? cards.current.estimate : parseFloat(element.style.height) + cardGap)
      if (!(Math.abs(reckoned - height) < 0.5)) changed = true
    }
    if (changed) setVersion((value) => value + 1)
  })

  return { windows: windows ?? firstScreenful(offsets), offsets }
}
