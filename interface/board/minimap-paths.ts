import type { Rect } from '../model/rect'

const round = (value: number) => Math.round(value * 10) / 10

/** An SVG path of a rectangle with corners rounded as a `rect` with `rx` = `ry` = `radius` draws them. */
export function roundedRectPath({ x, y, width, height }: Rect, radius: number): string {
  const r = Math.max(0, Math.min(radius, width / 2, height / 2))
  const arc = (dx: number, dy: number) => `a${round(r)} ${round(r)} 0 0 1 ${round(dx)} ${round(dy)}`
  return (
    `M${round(x + r)} ${round(y)}h${round(width - 2 * r)}${arc(r, r)}v${round(height - 2 * r)}${arc(-r, r)}` +
    `h${round(2 * r - width)}${arc(-r, -r)}v${round(2 * r - height)}${arc(r, -r)}z`
  )
}

/** One path per fill, in the order each fill first appears: a thousand cards become a handful of elements. */
export function pathsByFill<T>(items: readonly T[], fillOf: (item: T) => string, pathOf: (item: T) => string): { fill: string; d: string }[] {
  const paths = new Map<string, string[]>()
  for (const item of items) {
    const fill = fillOf(item)
    const parts = paths.get(fill)
    if (parts) parts.push(pathOf(item))
    else paths.set(fill, [pathOf(item)])
  }
  return [...paths].map(([fill, parts]) => ({ fill, d: parts.join('') }))
}
