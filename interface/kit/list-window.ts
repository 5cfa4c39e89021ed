/** The rows of a long list to draw, `from` up to but not including `to`; the rest stand in as spacers. */
export interface ListWindow {
  from: number
  to: number
}

/** Rows `first` up to `end` are in view: those and `overscan` more on either side, kept within the `count` rows. */
export function listWindow(first: number, end: number, count: number, overscan = 0): ListWindow {
  const from = Math.min(count, Math.max(0, first - overscan))
  const to = Math.min(count, Math.max(from, end + overscan))
  return { from, to }
}

/**
 * Rows of one height: those within the scrolled viewport plus `overscan` on either side. `bodyTop` is the list's
 * top within the scrolled content; rows are taken as `rowHeight` tall.
 */
export function visibleRows(scrollTop: number, viewportHeight: number, bodyTop: number, rowHeight: number, count: number, overscan = 8): ListWindow {
  const first = Math.floor((scrollTop - bodyTop) / rowHeight)
  return listWindow(first, first + Math.ceil(viewportHeight / rowHeight) + 1, count, overscan)
}

/**
 * Runs of rows of one height stacked from the top, as they stand before anything is measured: one screenful of
 * `viewportHeight` in all, not one per run.
 */
export function stackedRows(counts: readonly number[], rowHeight: number, viewportHeight: number, overscan?: number): ListWindow[] {
  let top = 0
  return counts.map((count) => {
    const rows = visibleRows(0, viewportHeight, top, rowHeight, count, overscan)
    top += count * rowHeight
    return rows
  })
}

/** The first row whose end lies after `at`; `offsets[i]` is where row i starts and the last entry where the list ends. */
function firstEndingAfter(offsets: ArrayLike<number>, at: number): number {
  let low = 0
  let high = offsets.length - 1
  while (low < high) {
    const middle = (low + high) >> 1
    if (offsets[middle + 1] > at) high = middle
    else low = middle + 1
  }
  return low
}

/** Rows of measured heights that meet the band from `top` to `bottom`, in the list's own coordinates. */
export function measuredRows(offsets: ArrayLike<number>, top: number, bottom: number): ListWindow {
  const count = offsets.length - 1
  const first = count <= 0 ? 0 : firstEndingAfter(offsets, top)
  let end = first
  while (end < count && offsets[end] < bottom) end++
  return listWindow(first, end, count)
}
