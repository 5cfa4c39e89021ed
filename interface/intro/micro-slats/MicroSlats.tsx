import type { CSSProperties } from 'react'

export interface MicroSlatsProps {
  preset?: string
  color?: string
  glintColor?: string
  backgroundColor?: string
  slatWidth?: number
  slatHeight?: number
  gap?: number
  roundness?: number
  scale?: number | null
  speed?: number | null
  direction?: number | null
  chop?: number | null
  stretch?: number | null
  glint?: number | null
  contrast?: number | null
  perspective?: number | null
  fog?: number | null
  interactive?: boolean
  cursorStrength?: number
  cursorSize?: number
  swirl?: number
  trail?: number
  lean?: number
  intro?: boolean
  introDuration?: number
  paused?: boolean
  timeOffset?: number
  className?: string
  style?: CSSProperties
}

/** Stands where the wave background will draw: the container alone, with its look and no canvas yet. */
export function MicroSlats({ className = '', style }: MicroSlatsProps) {
  return <div className={`micro-slats ${className}`.trim()} style={style} />
}
