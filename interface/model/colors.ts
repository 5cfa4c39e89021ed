import type { ColorKey, Project, Task, TaskPalette } from './schema'

export type ResolvedTheme = 'light' | 'dark'
export type PaletteColors = Record<ColorKey, string>

export const colorKeys: readonly ColorKey[] = ['sage', 'yellow', 'blue', 'pink', 'violet']

export const taskPalettes: Readonly<Record<TaskPalette, { readonly light: PaletteColors; readonly dark: PaletteColors }>> = {
  pastel: {
    light: { sage: '#eeeef3', yellow: '#fff0c6', blue: '#e1ebfa', pink: '#f8e3e9', violet: '#ebe5fa' },
    dark: { sage: '#736d82', yellow: '#99784d', blue: '#6b87a7', pink: '#98657d', violet: '#85689c' },
  },
  balanced: {
    light: { sage: '#ded5ec', yellow: '#f6d697', blue: '#bed3f4', pink: '#edbbce', violet: '#d4bef0' },
    dark: { sage: '#77708f', yellow: '#c77922', blue: '#437ee0', pink: '#c1428f', violet: '#9650e4' },
  },
  vivid: {
    light: { sage: '#b199cf', yellow: '#f1b54e', blue: '#7aacee', pink: '#e786b1', violet: '#b188e2' },
    dark: { sage: '#9970d8', yellow: '#e59224', blue: '#307cf5', pink: '#e1499b', violet: '#ac54f0' },
  },
}

export const defaultPhaseColor = '#87828e'
/** A new folder's colour before any is chosen, and the colour offered once every other is taken. */
export const defaultFolderColor = '#6388bc'

const GOLDEN_ANGLE = 137.508
const GENERATED_SATURATION = 0.48
const GENERATED_LIGHTNESS = 0.56
const GENERATED_LIMIT = 100_000

function hexByte(value: number): string {
  return Math.round(value).toString(16).padStart(2, '0')
}

// A board tints every card of a phase alike, in both themes: each colour is worked out once.
const tints = new Map<string, string>()

export function phaseTintColor(project: Project, task: Task, theme: ResolvedTheme): string {
  const phase = project.phases.find((candidate) => candidate.id === task.phaseId)
  const base = phase?.color || defaultPhaseColor
  const key = theme === 'light' ? base : `${base} dark`
  let tint = tints.get(key)
  if (tint === undefined) {
    if (tints.size >= 512) tints.clear()
    tint = mixedTint(base, theme)
    tints.set(key, tint)
  }
  return tint
}

/** A #rrggbb colour with each channel (0 to 255) passed through `mix`, rounded, in lower-case hex. */
export function mixHex(color: string, mix: (channel: number) => number): string {
  let out = '#'
  for (const at of [1, 3, 5]) out += hexByte(mix(parseInt(color.slice(at, at + 2), 16)))
  return out
}

function mixedTint(base: string, theme: ResolvedTheme): string {
  // Anything but light is drawn dark, so a stray "system" never yields a third look.
  const [target, factor] = theme === 'light' ? [255, 0.58] : [0, 0.22]
  // This arrangement, not value + (target − value) × factor, gives the documented roundings.
  return mixHex(base, (value) => value * (1 - factor) + target * factor)
}

export function taskColor(project: Project, task: Task, theme: ResolvedTheme = 'light'): string {
  if (task.colorMode === 'phase') return phaseTintColor(project, task, theme)
  return theme === 'light' ? `var(--task-${task.color})` : `var(--task-dark-${task.color})`
}

function hslHex(hue: number, saturation: number, lightness: number): string {
  const a = saturation * Math.min(lightness, 1 - lightness)
  const channel = (n: number) => {
    const k = (n + hue / 30) % 12
    return lightness - a * Math.max(-1, Math.min(k - 3, 9 - k, 1))
  }
  return `#${hexByte(channel(0) * 255)}${hexByte(channel(8) * 255)}${hexByte(channel(4) * 255)}`
}

export function nextFreeColor(items: ReadonlyArray<{ color?: string | null }>, palette: TaskPalette = 'balanced'): string {
  const used = new Set<string>()
  for (const item of items) if (typeof item.color === 'string') used.add(item.color.toLowerCase())
  const dark = (taskPalettes[palette] ?? taskPalettes.balanced).dark
  for (const key of colorKeys) {
    const color = dark[key].toLowerCase()
    if (!used.has(color)) return color
  }
  for (let i = 0; i < GENERATED_LIMIT; i++) {
    const color = hslHex((i * GOLDEN_ANGLE) % 360, GENERATED_SATURATION, GENERATED_LIGHTNESS)
    if (!used.has(color)) return color
  }
  return defaultFolderColor
}

// Parts of a text that a colour never needs and that reach past it: images, references, escapes, comments, strings.
const NOT_A_PLAIN_COLOR = /url\(|var\(|env\(|attr\(|\\|\/\*|["']|^\s*(inherit|initial|unset|revert|revert-layer)\s*$/i
// Without a style engine (Node), only the forms the interface itself writes and their functional kin.
const STRICT_COLOR = /^(#([0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})|(rgba?|hsla?)\((deg|g?rad|turn|none|[-+0-9.e%\s,/])*\))$/i

function isDrawableColor(text: string): boolean {
  if (NOT_A_PLAIN_COLOR.test(text)) return false
  const css = (globalThis as { CSS?: { supports?: (property: string, value: string) => boolean } }).CSS
  return typeof css?.supports === 'function' ? css.supports('color', text) : STRICT_COLOR.test(text.trim())
}

/**
 * The colour to draw for a stored colour text (project, milestone, task, phase or folder): the text itself when it is a
 * plain colour, else the neutral default. Stored texts are free; only colour-taking properties may receive the result.
 */
export function dataColor(value: unknown): string {
  return typeof value === 'string' && isDrawableColor(value) ? value : defaultPhaseColor
}
