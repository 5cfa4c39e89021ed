import type { ComponentType } from 'react'
import { AnimatePresence, motion } from 'motion/react'
import { easeOut } from '../kit/motion'
import type { Project } from '../model/schema'
import type { ViewId } from '../state/store'
import type { ProcessBoardProps } from '../board/types'
import { ProcessBoard } from './board-part'
import { CalendarView } from '../views/CalendarView'
import { OverviewView } from '../views/OverviewView'
import { TaskListView } from '../views/TaskListView'
import { TimelineView } from '../views/TimelineView'
import { WorkViewPlaceholder as WorkView } from './placeholders'

export { projectViews, viewTabs, type ProjectViewEntry } from './view-table'

const listViews: Record<Exclude<ViewId, 'board'>, ComponentType<{ project: Project }>> = {
  overview: OverviewView,
  list: TaskListView,
  timeline: TimelineView,
  calendar: CalendarView,
  work: WorkView,
}

/** The component that shows `view`; a value outside the table falls back to the calendar. */
export function viewComponent(view: string): ComponentType<{ project: Project }> | 'board' {
  if (view === 'board') return 'board'
  return listViews[view as Exclude<ViewId, 'board'>] ?? CalendarView
}

export type BoardProps = Omit<ProcessBoardProps, 'project'>

/** The open project's current view; a change of project or view lets the old one leave first. */
export function ViewArea({ project, view, animations, board }: { project: Project; view: ViewId; animations: boolean; board: BoardProps }) {
  const View = viewComponent(view)
  const duration = animations ? 0.14 : 0
  return (
    <AnimatePresence mode="wait" initial={false}>
      <motion.div
        key={`${project.id}:${view}`}
        className="project-view"
        initial={{ opacity: 0, y: 5 }}
        animate={{ opacity: 1, y: 0 }}
        exit={{ opacity: 0, y: -3 }}
        transition={{ duration, ease: easeOut }}
      >
        {View === 'board' ? <ProcessBoard project={project} {...board} /> : <View project={project} />}
      </motion.div>
    </AnimatePresence>
  )
}
