import { createDefaultWorkspace } from '../../../interface/model/factories'
import type { Settings } from '../../../interface/model/schema'
import { appStore } from '../../../interface/state/store'

/** Loads a default workspace into the store with the settings the query asks for (motion, dateFormat, firstDay). */
export function seedSettings(): void {
  const query = new URLSearchParams(location.search)
  const workspace = createDefaultWorkspace()
  if (query.get('motion') === 'off') workspace.settings.animations = false
  const dateFormat = query.get('dateFormat')
  if (dateFormat) workspace.settings.dateFormat = dateFormat as Settings['dateFormat']
  const firstDay = query.get('firstDay')
  if (firstDay) workspace.settings.firstDay = firstDay as Settings['firstDay']
  appStore.setState({ workspace })
}
