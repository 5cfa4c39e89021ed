import { CalendarDays, Clock3, Columns3, LayoutDashboard, List, Network } from 'lucide-react'
import type { ViewId } from '../state/store'

const icons = { board: Network, overview: LayoutDashboard, list: List, timeline: Clock3, calendar: CalendarDays, work: Columns3 }

export function ViewIcon({ view, size }: { view: ViewId; size?: number }) {
  const Icon = icons[view]
  return <Icon size={size} />
}
