/**
 * The zoom that the style sheet applies to the whole page (the interface scale in a plain browser).
 * Pointer and window coordinates are unzoomed, so panels placed from them divide by this factor.
 */
export function pageScale(): number {
  if (typeof document === 'undefined') return 1
  const zoom = Number.parseFloat(getComputedStyle(document.documentElement).zoom)
  return Number.isFinite(zoom) && zoom > 0 ? zoom : 1
}
