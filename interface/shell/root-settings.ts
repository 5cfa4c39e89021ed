import { colorKeys, taskPalettes } from '../model/colors'
import type { Settings } from '../model/schema'
import { errorText } from '../state/store'
import { platform } from '../state/platform'

export const darkSchemeQuery = '(prefers-color-scheme: dark)'
export const scaleFailedPrefix = 'Størrelsen kunne ikke ændres: '

export type RootSettings = Pick<Settings, 'theme' | 'taskPalette' | 'animations'>

export function resolvesDark(theme: Settings['theme'], systemDark: boolean): boolean {
  return theme === 'dark' || (theme === 'system' && systemDark)
}

/** Puts theme, task palette and motion on the root element. */
export function applyRootSettings(root: HTMLElement, settings: RootSettings, systemDark: boolean): void {
  root.classList.toggle('dark', resolvesDark(settings.theme, systemDark))
  root.dataset.taskPalette = settings.taskPalette
  const palette = taskPalettes[settings.taskPalette]
  for (const key of colorKeys) {
    root.style.setProperty(`--task-${key}`, palette.light[key])
    root.style.setProperty(`--task-dark-${key}`, palette.dark[key])
  }
  root.classList.toggle('no-motion', !settings.animations)
}

// Zoom requests run one after another, so a slow earlier one never lands after a later one.
let zoomQueue: Promise<void> = Promise.resolve()

export function setWebViewZoom(factor: number, zoom: (factor: number) => Promise<void> = platform.setZoom): Promise<void> {
  const run = zoomQueue.catch(() => undefined).then(() => zoom(factor))
  zoomQueue = run
  return run
}

export function scaleFailureText(error: unknown): string {
  return scaleFailedPrefix + errorText(error)
}
