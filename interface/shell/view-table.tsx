import type { ComponentType } from 'react'
import type { ViewTab } from '../kit/view-tabs'
import type { ViewId } from '../state/store'
import { deferred } from './deferred'

export interface ProjectViewEntry {
  id: ViewId
  label: string
  icon: ComponentType<{ size?: number }>
}

// The icons' code is fetched with the shell's, after the start-up screen.
export const ViewIcon = deferred('ViewIcon', () => import('./view-icons').then((m) => m.ViewIcon))

function iconOf(view: ViewId): ComponentType<{ size?: number }> {
  const Icon = ({ size }: { size?: number }) => <ViewIcon view={view} size={size} />
  Icon.displayName = `ViewIcon(${view})`
  return Icon
}

export const projectViews: readonly ProjectViewEntry[] = [
  { id: 'board', label: 'Procesboard', icon: iconOf('board') },
  { id: 'overview', label: 'Overblik', icon: iconOf('overview') },
  { id: 'list', label: 'Opgaveliste', icon: iconOf('list') },
  { id: 'timeline', label: 'Tidslinje', icon: iconOf('timeline') },
  { id: 'calendar', label: 'Kalender', icon: iconOf('calendar') },
  { id: 'work', label: 'Arbejdsflow', icon: iconOf('work') },
]

/** The view table as `ViewTabs` entries, icons drawn at `size` px. */
export function viewTabs(size: number): ViewTab<ViewId>[] {
  return projectViews.map(({ id, label, icon: Icon }) => ({ id, label, icon: <Icon size={size} /> }))
}
