export type PullStatus = 'idle' | 'pulling' | 'ready' | 'refreshing'

export interface PullDistances {
  threshold: number
  maxPull: number
  hold: number
}

export const wheelPauseMs = 140

export function effectiveDistances(threshold = 76, maxPull = 132, holdDistance = 68): PullDistances {
  const t = Math.max(24, threshold)
  return {
    threshold: t,
    maxPull: Math.max(maxPull, t + 24),
    hold: Math.min(Math.max(0, holdDistance), t),
  }
}

/** Resistance: the distance approaches the maximum and never reaches it. */
export function resist(raw: number, maxPull: number): number {
  return maxPull * (1 - Math.exp(-Math.max(0, raw) / maxPull))
}

/** Piecewise-linear through the points (ascending x), held at both ends. */
export function interpolate(x: number, points: readonly (readonly [number, number])[]): number {
  if (x <= points[0][0]) return points[0][1]
  for (let i = 1; i < points.length; i++) {
    const [x1, y1] = points[i]
    if (x <= x1) {
      const [x0, y0] = points[i - 1]
      return y0 + ((x - x0) / (x1 - x0)) * (y1 - y0)
    }
  }
  return points[points.length - 1][1]
}

export const pullProgress = (d: number, threshold: number) => interpolate(d, [[0, 0], [threshold, 1]])
export const bandOpacity = (d: number, threshold: number) => interpolate(d, [[0, 0], [10, 0.45], [threshold, 1]])
export const bandScale = (d: number, threshold: number) => interpolate(d, [[0, 0.86], [threshold, 1]])

/** The glyph's box pose for a progress p (0..1). */
export function glyphPose(p: number) {
  return {
    y: -7 + 7 * p,
    rotate: -10 + 10 * p,
    scaleY: interpolate(p, [[0, 0.68], [0.55, 1.1], [1, 0.92]]),
  }
}

export const statusForDistance = (d: number, threshold: number): PullStatus => (d >= threshold ? 'ready' : 'pulling')

/** Wheel steps upward grow the pull; steps downward shrink it, never below zero. Lines count 16 px. */
export function wheelAccumulate(accumulated: number, deltaY: number, deltaMode: number): number {
  const factor = deltaMode === 1 ? 16 : 1
  return Math.max(0, accumulated - deltaY * factor)
}

export interface WheelContext {
  ctrlKey: boolean
  deltaX: number
  deltaY: number
  blocked: boolean
  atTop: boolean
  insideField: boolean
  accumulated: number
}

/** Whether a wheel event is left to the page instead of pulling. */
export function wheelIgnored(e: WheelContext): boolean {
  return (
    e.ctrlKey ||
    e.blocked ||
    !e.atTop ||
    Math.abs(e.deltaX) > Math.abs(e.deltaY) ||
    e.insideField ||
    (e.deltaY >= 0 && e.accumulated === 0)
  )
}
