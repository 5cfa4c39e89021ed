import { nextIndex, typeAhead } from './list-keys'

export interface Point {
  x: number
  y: number
}

export interface Size {
  width: number
  height: number
}

export const viewportMargin = 8
export const longPressMs = 520
export const longPressTolerance = 10
export const originInset = 12
export const typeAheadResetMs = 500
export const openClip = 'inset(0px 0px 0px 0px round 12px)'

const clamp = (value: number, min: number, max: number) => Math.min(Math.max(value, min), max)

/** Top-left corner of the panel: at the point, pulled back inside the window by the margin. */
export function placeMenu(point: Point, panel: Size, viewport: Size): Point {
  const m = viewportMargin
  return {
    x: Math.max(m, Math.min(Math.max(point.x, m), viewport.width - panel.width - m)),
    y: Math.max(m, Math.min(Math.max(point.y, m), viewport.height - panel.height - m)),
  }
}

/** Where the reveal grows from, relative to the panel, kept a little inside its edges. */
export function revealOrigin(point: Point, placed: Point, panel: Size): Point {
  return {
    x: clamp(point.x - placed.x, originInset, Math.max(originInset, panel.width - originInset)),
    y: clamp(point.y - placed.y, originInset, Math.max(originInset, panel.height - originInset)),
  }
}

export interface Insets {
  top: number
  right: number
  bottom: number
  left: number
}

/** The 16 × 16 window around the origin that the panel first shows. */
export function revealInsets(origin: Point, panel: Size): Insets {
  const half = viewportMargin
  return {
    top: clamp(origin.y - half, 0, panel.height),
    right: clamp(panel.width - origin.x - half, 0, panel.width),
    bottom: clamp(panel.height - origin.y - half, 0, panel.height),
    left: clamp(origin.x - half, 0, panel.width),
  }
}

export function revealClip(origin: Point, panel: Size): string {
  const i = revealInsets(origin, panel)
  return `inset(${i.top}px ${i.right}px ${i.bottom}px ${i.left}px round 10px)`
}

/** A keyboard-opened menu opens near the trigger's left edge, level with its middle. */
export function keyboardAnchor(trigger: Pick<DOMRectReadOnly, 'left' | 'top' | 'width' | 'height'>): Point {
  return {
    x: trigger.left + Math.min(24, trigger.width / 2),
    y: trigger.top + trigger.height / 2,
  }
}

export function beyondTolerance(start: Point, now: Point): boolean {
  return Math.hypot(now.x - start.x, now.y - start.y) > longPressTolerance
}

/** Index that an arrow, Home or End key moves to among `count` entries; in a menu, arrows wrap round. */
export function menuKeyTarget(key: string, current: number, count: number): number | null {
  return nextIndex(key, current, count, true)
}

/** First entry, from the top, whose trimmed text starts with the typed prefix; -1 for none. */
export function typeAheadMatch(texts: readonly string[], prefix: string): number {
  return typeAhead(texts.map((text) => text.trim()), prefix) ?? -1
}
