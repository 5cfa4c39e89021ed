import { memo, type ComponentType } from 'react'
import { AnimatePresence, motion } from 'motion/react'
import { easeOut } from '../kit/motion'
import type { Project } from '../model/schema'
import { appStore, type AppState, type ViewId } from '../state/store'
import { shownProject } from '../state/shown-project'
import type { ProcessBoardProps } from '../board/types'
import { ProcessBoard } from './board-part'
import { CalendarView } from '../views/CalendarView'
import { OverviewView } from '../views/OverviewView'
import { TaskListView } from '../views/TaskListView'
import { TimelineView } from '../views/TimelineView'
import { WorkView } from '../views/WorkView'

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

/** The project with `id` as the views draw it; a view leaving after a switch of project keeps drawing its own. */
function viewedProject(state: AppState, id: string): Project | undefined {
  const shown = shownProject(state)
  return shown?.id === id ? shown : state.workspace?.projects.find((candidate) => candidate.id === id)
}

// Reads the project itself, so an edit re-renders the view and not the transition around it.
const ProjectViewBody = memo(function ProjectViewBody({ projectId, view, board }: { projectId: string; view: ViewId; board: BoardProps }) {
  const project = appStore((state) => viewedProject(state, projectId))
  if (!project) return null
  const View = viewComponent(view)
  return View === 'board' ? <ProcessBoard project={project} {...board} /> : <View project={project} />
})

/** The open project's current view; a change of project or view lets the old one leave first. */
export function ViewArea({ projectId, view, animations, board }: { projectId: string; view: ViewId; animations: boolean; board: BoardProps }) {
  const duration = animations ? 0.14 : 0
  return (
    <AnimatePresence mode="wait" initial={false}>
      <motion.div
        key={`${projectId}:${view}`}
        className="project-view"
        initial={{ opacity: 0, y: 5 }}
        animate={{ opacity: 1, y: 0 }}
        exit={{ opacity: 0, y: -3 }}
        transition={{ duration, ease: easeOut }}
      >
        <ProjectViewBody projectId={projectId} view={view} board={board} />
      </motion.div>
    </AnimatePresence>
  )
}
