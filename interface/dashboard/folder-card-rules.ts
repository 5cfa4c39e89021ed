/** Where one preview of a folder's fan rests. */
export interface FanPose {
  x: number
  y: number
  rotate: number
  scale: number
  opacity: number
  /** Fractional for an even fan; the style engine refuses those, so such previews stack in list order. */
  zIndex: number
}

export const maxFanPreviews = 5

export const focusableSelector = [
  'a[href]',
  'button:not([disabled])',
  'input:not([disabled])',
  'select:not([disabled])',
  'textarea:not([disabled])',
  '[tabindex]:not([tabindex="-1"])',
].join(', ')

/** Preview i (from 0) of the n shown in the fan. */
export function fanPose(i: number, n: number): FanPose {
  const d = i - (n - 1) / 2
  const r = Math.abs(d)
  const lift = Math.max(0, 2 - r) * 8
  return {
    x: 44 * d,
    y: 8 - lift,
    rotate: 6 * d,
    scale: r === 0 ? 1.04 : r === 1 ? 0.95 : 0.88,
    opacity: r === 0 ? 1 : r === 1 ? 0.78 : 0.58,
    zIndex: 10 - r,
  }
}

/** The pose a preview spreads to while the folder peeks open. */
export function spreadPose(pose: FanPose): FanPose {
  return {
    ...pose,
    x: pose.x * 1.4,
    y: pose.y - 8,
    rotate: pose.rotate * 1.3,
    scale: pose.scale * 1.02,
    opacity: Math.min(1, pose.opacity + 0.18),
  }
}

/** "1 projekt", "3 projekter"; any other noun takes an "s" unless the count is 1. */
export function countLabel(count: number, itemLabel = 'file'): string {
  if (itemLabel === 'projekt') return `${count} ${count === 1 ? 'projekt' : 'projekter'}`
  return `${count} ${itemLabel}${count === 1 ? '' : 's'}`
}

/**
 * Where Tab should move the focus inside a trapped cycle, or null to let the web view move it: from the last to the
 * first, and with Shift from the first to the last.
 */
export function tabStep<T>(focusables: readonly T[], current: T | null, shift: boolean): T | null {
  if (focusables.length === 0) return null
  const first = focusables[0]
  const last = focusables[focusables.length - 1]
  if (shift && current === first) return last
  if (!shift && current === last) return first
  return null
}
