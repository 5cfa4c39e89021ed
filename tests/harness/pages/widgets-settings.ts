import { colorKeys, taskPalettes } from '../../../interface/model/colors'
import { createDefaultWorkspace } from '../../../interface/model/factories'
import type { Settings } from '../../../interface/model/schema'
import { appStore } from '../../../interface/state/store'
import { seedStore } from '../../../interface/state/testing/seed'

/** Loads a default workspace with the settings the query asks for (motion, dateFormat, firstDay) and sets its palette. */
export function seedSettings(): void {
  const query = new URLSearchParams(location.search)
  const workspace = createDefaultWorkspace()
  if (query.get('motion') === 'off') workspace.settings.animations = false
  const dateFormat = query.get('dateFormat')
  if (dateFormat) workspace.settings.dateFormat = dateFormat as Settings['dateFormat']
  const firstDay = query.get('firstDay')
  if (firstDay) workspace.settings.firstDay = firstDay as Settings['firstDay']
  seedStore(appStore, { workspace })
  // The palette variables that the shell keeps on the root.
  const root = document.documentElement
  const palette = workspace.settings.taskPalette
  root.dataset.taskPalette = palette
  for (const key of colorKeys) {
    root.style.setProperty(`--task-${key}`, taskPalettes[palette].light[key])
    root.style.setProperty(`--task-dark-${key}`, taskPalettes[palette].dark[key])
  }
}
