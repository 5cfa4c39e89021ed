import { useLayoutEffect, useState, type RefObject } from 'react'
import { stackedRows, visibleRows, type ListWindow } from '../kit/list-window'

const sameWindows = (a: ListWindow[], b: ListWindow[]) => a.length === b.length && a.every((w, i) => w.from === b[i].from && w.to === b[i].to)
const covers = (a: ListWindow[], b: ListWindow[]) => a.length === b.length && a.every((w, i) => w.from <= b[i].from && w.to >= b[i].to)

// Before the first measurement, one first screenful over all the runs: no view is taller than the window, and the rows
// beyond it come with the first scroll, as the first frame does not show them.
const firstScreenful = (counts: readonly number[], rowHeight: number) => stackedRows(counts, rowHeight, window.innerHeight, 0)

/**
 * Which rows of each run of equal-height rows to draw: only those around the viewport of `scroller`,
 * so a long project costs the same to draw and to edit as a short one. `bodies` holds each run's
 * container, whose top (or `rowsTop` below it) is where its first row starts; spacers keep the height of the rows left out.
 */
export function useRowWindows(
  scroller: RefObject<HTMLElement | null>,
  bodies: RefObject<(HTMLElement | null)[]>,
  counts: readonly number[],
  rowHeight: number,
  rowsTop = 0,
): ListWindow[] {
  const [windows, setWindows] = useState<ListWindow[]>([])
  const key = counts.join(',')
  useLayoutEffect(() => {
    const view = scroller.current
    if (!view) return
    const runs = key === '' ? [] : key.split(',').map(Number)
    // A scroll draws exactly the rows around the viewport; a measurement or resize keeps the rows drawn while they hold those in view.
    const update = (scrolled: boolean) => {
      const viewTop = view.getBoundingClientRect().top
      // A view that is not held to the window's height still draws only what the window shows.
      const height = Math.min(view.clientHeight, window.innerHeight)
      const tops = runs.map((_, i) => {
        const body = bodies.current[i]
        return body ? body.getBoundingClientRect().top - viewTop + view.scrollTop + rowsTop : 0
      })
      const next = runs.map((count, i) => visibleRows(view.scrollTop, height, tops[i], rowHeight, count))
      const inView = runs.map((count, i) => visibleRows(view.scrollTop, height, tops[i], rowHeight, count, 0))
      setWindows((current) => {
        // Until measured, the first screenful is drawn; kept, the first frame is laid out once.
        const drawn = current.length === 0 ? firstScreenful(runs, rowHeight) : current
        if (!scrolled && covers(drawn, inView)) return drawn
        return sameWindows(current, next) ? current : next
      })
    }
    const onScroll = () => update(true)
    update(false)
    view.addEventListener('scroll', onScroll, { passive: true })
    const resize = new ResizeObserver(() => update(false))
    resize.observe(view)
    return () => {
      view.removeEventListener('scroll', onScroll)
      resize.disconnect()
    }
  }, [scroller, bodies, key, rowHeight, rowsTop])
  // Before the first measurement, and for a run that just came.
  const first = windows.length < counts.length ? firstScreenful(counts, rowHeight) : []
  return counts.map((count, i) => {
    const found = windows[i] ?? first[i]
    return { from: Math.min(found.from, count), to: Math.min(found.to, count) }
  })
}
