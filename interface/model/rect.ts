/** An axis-aligned rectangle on the board, a page or the minimap. */
export interface Rect {
  x: number
  y: number
  width: number
  height: number
}

/** Whether the rectangles come nearer than `margin`; strict, so with no margin edges that touch do not overlap. */
export function overlaps(a: Rect, b: Rect, margin = 0): boolean {
  return (
    a.x < b.x + b.width + margin &&
    b.x < a.x + a.width + margin &&
    a.y < b.y + b.height + margin &&
    b.y < a.y + a.height + margin
  )
}

/** Whether `inner` lies wholly within `outer`, edges included. */
export function contains(outer: Rect, inner: Rect): boolean {
  return (
    inner.x >= outer.x &&
    inner.y >= outer.y &&
    inner.x + inner.width <= outer.x + outer.width &&
    inner.y + inner.height <= outer.y + outer.height
  )
}
