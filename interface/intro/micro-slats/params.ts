// Pure rules of the wave background: props against presets, canvas and grid sizes, the reveal's easing and the
// pointer input queue of the cursor fluid. No browser globals, so all of it is tested without a page.

export type MicroSlatsPreset = 'swell' | 'tide' | 'storm' | 'signal'

export interface WaveParams {
  scale: number
  speed: number
  direction: number
  chop: number
  stretch: number
  glint: number
  contrast: number
  perspective: number
  fog: number
}

export const presets: Readonly<Record<MicroSlatsPreset, Readonly<WaveParams>>> = {
  swell: { scale: 1.5, speed: 0.6, direction: 250, chop: 0.55, stretch: 0, glint: 0.7, contrast: 1.25, perspective: 0.55, fog: 0.55 },
  tide: { scale: 1.3, speed: 0.5, direction: 262, chop: 0.2, stretch: 0.12, glint: 0.45, contrast: 1.1, perspective: 0.5, fog: 0.4 },
  storm: { scale: 0.55, speed: 1.6, direction: 236, chop: 1, stretch: 0.3, glint: 1.3, contrast: 1.8, perspective: 0.8, fog: 0.35 },
  signal: { scale: 0.85, speed: 1.2, direction: 180, chop: 0.6, stretch: 0.85, glint: 0.25, contrast: 1.2, perspective: 0, fog: 0 },
}

const waveKeys = Object.keys(presets.swell) as (keyof WaveParams)[]

export interface MicroSlatsProps extends Partial<Record<keyof WaveParams, number | null>> {
  preset?: string
  color?: string
  glintColor?: string
  backgroundColor?: string
  slatWidth?: number
  slatHeight?: number
  gap?: number
  roundness?: number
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
  style?: import('react').CSSProperties
}

/** Every prop the frame loop reads, wave parameters resolved against the preset; clamped where used, not here. */
export interface ResolvedParams extends WaveParams {
  slatWidth: number
  slatHeight: number
  gap: number
  roundness: number
  interactive: boolean
  cursorStrength: number
  cursorSize: number
  swirl: number
  trail: number
  lean: number
  intro: boolean
  introDuration: number
  paused: boolean
}

export function resolveParams(props: MicroSlatsProps): ResolvedParams {
  const preset = presets[props.preset as MicroSlatsPreset] ?? presets.swell
  const wave = {} as WaveParams
  // Absent or null takes the preset's value; any number, 0 included, overrides it.
  for (const key of waveKeys) wave[key] = typeof props[key] === 'number' ? (props[key] as number) : preset[key]
  return {
    ...wave,
    slatWidth: props.slatWidth ?? 10,
    slatHeight: props.slatHeight ?? 25,
    gap: props.gap ?? 3,
    roundness: props.roundness ?? 0.75,
    interactive: props.interactive ?? true,
    cursorStrength: props.cursorStrength ?? 1,
    cursorSize: props.cursorSize ?? 40,
    swirl: props.swirl ?? 0,
    trail: props.trail ?? 1.4,
    lean: props.lean ?? 0,
    intro: props.intro ?? true,
    introDuration: props.introDuration ?? 1.5,
    paused: props.paused ?? false,
  }
}

export const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value))

/** The wave parameters as the field pass uses them. */
export function clampedWave(params: WaveParams): WaveParams {
  return {
    scale: params.scale,
    speed: params.speed,
    direction: params.direction,
    chop: clamp(params.chop, 0, 1.5),
    stretch: clamp(params.stretch, 0, 0.95),
    glint: Math.max(0, params.glint),
    contrast: clamp(params.contrast, 0.2, 4),
    perspective: clamp(params.perspective, 0, 1),
    fog: clamp(params.fog, 0, 1),
  }
}

export const maxCanvasPixels = 4_500_000

/** Device pixels per CSS pixel: at most 2, and never more than 4.5 million device pixels in all. */
export function pixelRatio(width: number, height: number, devicePixelRatio: number | undefined): number {
  return Math.min(devicePixelRatio || 1, 2, Math.sqrt(maxCanvasPixels / (width * height)))
}

export const maxGrid = 2048

export interface SlatLayout {
  slatWidth: number
  slatHeight: number
  gap: number
  pitchX: number
  pitchY: number
  columns: number
  rows: number
  originX: number
  originY: number
  tiltLimit: number
}

/** The centred slat grid, one extra column and row overhanging the element. */
export function slatLayout(width: number, height: number, slatWidth: number, slatHeight: number, gap: number): SlatLayout {
  const w = clamp(slatWidth, 1, 64)
  const h = clamp(slatHeight, 2, 240)
  const g = clamp(gap, 0, 64)
  const pitchX = w + g
  const pitchY = h + g
  const columns = Math.min(maxGrid, Math.ceil((width + g) / pitchX) + 1)
  const rows = Math.min(maxGrid, Math.ceil((height + g) / pitchY) + 1)
  return {
    slatWidth: w,
    slatHeight: h,
    gap: g,
    pitchX,
    pitchY,
    columns,
    rows,
    originX: (width - (columns * pitchX - g)) / 2,
    originY: (height - (rows * pitchY - g)) / 2,
    // A tilted slat may reach into its neighbours' columns but no further.
    tiltLimit: Math.min(0.42, Math.asin(clamp((1.5 * pitchX - 0.5 * w) / (0.5 * h), 0, 1))),
  }
}

/** Cubic ease-in-out of the reveal's progress, which may run past 1. */
export function introEase(progress: number): number {
  const p = Math.min(progress, 1)
  return p < 0.5 ? 4 * p * p * p : 1 - (2 - 2 * p) ** 3 / 2
}

export const fluidCells = 96

/** Square cells, 96 along the shorter side; the longer side is capped like the slat grid and by the device. */
export function fluidGridSize(width: number, height: number, maxTextureSize: number): { width: number; height: number } {
  const aspect = width / height
  const cap = Math.min(maxGrid, maxTextureSize)
  // Math.round takes halves up, as the grid rule asks.
  if (aspect >= 1) return { width: Math.min(cap, Math.max(8, Math.round(fluidCells * aspect))), height: fluidCells }
  return { width: fluidCells, height: Math.min(cap, Math.max(8, Math.round(fluidCells / aspect))) }
}

export interface FluidEntry {
  u: number
  v: number
  du: number
  dv: number
  /** Burst angle of a press; null for a move. */
  angle: number | null
}

export const maxQueued = 33
export const burstStep = 2.39996

/**
 * The pointer's side of the cursor fluid: tracking, the input queue and the active window. Positions are CSS px
 * relative to the element; `now` is on the frame time stamps' clock.
 */
export class FluidInput {
  queue: FluidEntry[] = []
  activeUntil = 0
  private lastX = 0
  private lastY = 0
  private tracked = false
  private angle = 0

  /** A move inside a `width` × `height` element; the first one after entering only records the position. */
  move(x: number, y: number, width: number, height: number, trail: number, now: number): boolean {
    const w = Math.max(1, width)
    const h = Math.max(1, height)
    let queued = false
    if (this.tracked && (x !== this.lastX || y !== this.lastY)) {
      this.push({ u: x / w, v: 1 - y / h, du: (x - this.lastX) / h, dv: (this.lastY - y) / h, angle: null }, trail, now)
      queued = true
    }
    this.lastX = x
    this.lastY = y
    this.tracked = true
    return queued
  }

  press(x: number, y: number, width: number, height: number, trail: number, now: number): void {
    this.angle += burstStep
    this.push({ u: x / Math.max(1, width), v: 1 - y / Math.max(1, height), du: 0, dv: 0, angle: this.angle }, trail, now)
  }

  /** The pointer left the element or the window: the next move starts afresh. */
  untrack(): void {
    this.tracked = false
  }

  active(now: number): boolean {
    return now < this.activeUntil
  }

  /** Hands the queued entries over in order and empties the queue. */
  take(): FluidEntry[] {
    const entries = this.queue
    this.queue = []
    return entries
  }

  private push(entry: FluidEntry, trail: number, now: number): void {
    if (this.queue.length >= maxQueued) this.queue.shift()
    this.queue.push(entry)
    this.activeUntil = now + Math.max(1.5, trail * 5) * 1000
  }
}

/** Whether a client point lies in the rectangle (edges included), with its element-relative position. */
export function pointerIn(rect: { left: number; top: number; width: number; height: number }, clientX: number, clientY: number) {
  const x = clientX - rect.left
  const y = clientY - rect.top
  const w = Math.max(1, rect.width)
  const h = Math.max(1, rect.height)
  return { x, y, w, h, inside: x >= 0 && x <= w && y >= 0 && y <= h }
}
