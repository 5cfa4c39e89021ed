import { useShallow } from 'zustand/react/shallow'
import type { Settings } from '../model/schema'
import { appStore } from '../state/store'

/** The named settings, re-rendering the caller only when one of them changes; undefined before the workspace loads. */
export function useSettingsFields<K extends keyof Settings>(...keys: K[]): Pick<Settings, K> | undefined {
  return appStore(
    useShallow((state) => {
      const all = state.workspace?.settings
      if (!all) return undefined
      const picked = {} as Pick<Settings, K>
      for (const key of keys) picked[key] = all[key]
      return picked
    }),
  )
}

/** Every settings control writes through here: no undo step, but the workspace is marked and saved. */
export function writeSettings(partial: Partial<Settings>): void {
  appStore.getState().setSettings(partial)
}

/** A day in the working week is removed, a new one appended unsorted; the last day stays. */
export function toggleWorkday(workweek: readonly number[], day: number): number[] {
  if (!workweek.includes(day)) return [...workweek, day]
  const rest = workweek.filter((other) => other !== day)
  return rest.length === 0 ? [...workweek] : rest
}

/** The default zoom as the whole percent the field shows; a half rounds up. */
export function zoomPercent(defaultZoom: number): number {
  // 1.005 × 100 lands just below 100.5 in binary; twelve digits give the decimal half back.
  return Math.round(Number((defaultZoom * 100).toPrecision(12)))
}

export function zoomFromPercent(percent: number): number {
  return Math.max(0.1, Math.min(2, percent / 100))
}

/** Clamped only: a fraction passes and is refused by validation. */
export function retentionFrom(count: number): number {
  return Math.max(2, Math.min(100, count))
}
