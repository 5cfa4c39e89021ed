import type { ReactNode } from 'react'
import { nextIndex } from './list-keys'

export type GlideOption = string | { value: string; label: ReactNode; tag?: ReactNode }

export interface GlideOptionRecord {
  value: string
  label: ReactNode
  tag?: ReactNode
}

export type GlideSize = 'sm' | 'md' | 'lg'
export type GlideSide = 'top' | 'bottom'
export type GlideAlign = 'left' | 'right'

export const menuGap = 6

const sizes: Record<GlideSize, { chip: number; row: number; font: number }> = {
  sm: { chip: 28, row: 26, font: 12 },
  md: { chip: 32, row: 30, font: 13 },
  lg: { chip: 44, row: 40, font: 14 },
}

export function measures(size: string) {
  return sizes[size as GlideSize] ?? sizes.md
}

export const rowPitch = (row: number) => row + 1
export const innerRadius = (radius: number) => Math.max(3, radius - 4)
export const popOutDuration = (pop: number) => Math.round((pop * 2) / 3)

export function toRecord(option: GlideOption): GlideOptionRecord {
  return typeof option === 'string' ? { value: option, label: option } : option
}

/** The text type-ahead compares: the label when it is text, else the value. */
export function optionText(option: GlideOptionRecord): string {
  return typeof option.label === 'string' ? option.label : option.value
}

export function chosenIndex(options: readonly GlideOptionRecord[], value: string): number {
  return options.findIndex((option) => option.value === value)
}

/** Only the preferred side is tested: a side that does not fit flips once, whatever the other side offers. */
export function chooseSide(
  placement: GlideSide,
  trigger: { top: number; bottom: number },
  menuHeight: number,
  limits: { top: number; bottom: number },
): GlideSide {
  const needed = menuHeight + menuGap
  if (placement === 'bottom' && trigger.bottom + needed > limits.bottom) return 'top'
  if (placement === 'top' && trigger.top - needed < limits.top) return 'bottom'
  return placement
}

export interface MenuPlacement {
  top: number
  left: number
  minWidth: number
  origin: string
}

/** Menu position relative to the container's top-left corner; all rectangles in the same coordinate space. */
export function placeGlideMenu(
  side: GlideSide,
  align: GlideAlign,
  trigger: { top: number; bottom: number; left: number; right: number; width: number },
  container: { top: number; left: number },
  menu: { width: number; height: number },
): MenuPlacement {
  const top = side === 'bottom' ? trigger.bottom + menuGap : trigger.top - (menu.height + menuGap)
  const width = Math.max(menu.width, trigger.width)
  const left = align === 'left' ? trigger.left : trigger.right - width
  return {
    top: top - container.top,
    left: left - container.left,
    minWidth: trigger.width,
    origin: `${side === 'bottom' ? 'top' : 'bottom'} ${align}`,
  }
}

/** Row under a vertical position, or null off the rows. */
export function rowAt(y: number, listTop: number, pitch: number, count: number): number | null {
  const index = Math.floor((y - listTop) / pitch)
  return index >= 0 && index < count ? index : null
}

/** Highlight after a navigation key; no wrap at either end. With none highlighted, an arrow lights the chosen row. */
export function keyHighlight(key: string, highlighted: number | null, chosen: number, count: number): number | null {
  if (count === 0) return null
  const start = chosen >= 0 ? chosen : 0
  if (highlighted === null && (key === 'ArrowDown' || key === 'ArrowUp')) return start
  return nextIndex(key, highlighted ?? start, count, false)
}

/** The row the pill marks when the menu opens: the chosen one, else the first for keys and none for the pointer. */
export function openingHighlight(chosen: number, byKey: boolean, count: number): number | null {
  if (chosen >= 0) return chosen
  return byKey && count > 0 ? 0 : null
}
