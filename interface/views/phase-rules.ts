import { maxLaneHeight, minLaneHeight } from '../model/limits'

/** The height from the field's text, clamped to the lane limits; an empty field counts as 0. */
export function phaseHeightValue(text: string): number {
  return Math.min(maxLaneHeight, Math.max(minLaneHeight, Number(text) || 0))
}
