import { memo, useMemo, useRef } from 'react'
import { Check, Circle } from 'lucide-react'
import { focusItem, useFocusSuccessor } from '../kit/focus-successor'
import { useResolvedTheme } from '../kit/resolved-theme'
import { taskColor } from '../model/colors'
import { addDays, formatShortDate } from '../model/dates'
import { visibleTasks } from '../model/rules'
import type { Project, Task } from '../model/schema'
import { appStore } from '../state/store'
import { ganttMinWidth, timelineBar, timelineDays, timelineLabelDays } from './timeline'
import { useRowWindows } from './use-row-windows'
import './views.css'

// The height of `gantt-row` in the sheet.
const rowHeight = 48
const noTasks: Task[] = []

interface TimelineRowProps {
  task: Task
  left: number
  width: number
  background: string
}

const TimelineRow = memo(function TimelineRow({ task, left, width, background }: TimelineRowProps) {
  const completed = task.status === 'completed'
  const open = () => appStore.getState().openTask(task.id)
  return (
    <div className="gantt-row" {...{ [focusItem]: task.id }}>
      <button type="button" onClick={open}>
        {completed ? <Check size={13} /> : <Circle size={12} />} {task.title}
      </button>
      <div className="gantt-track">
        <button
          type="button"
          className={`gantt-bar ${task.color}${completed ? ' completed' : ''}`}
          style={{ background, left: `${left}%`, width: `${width}%` }}
          title={`${task.title} · ${task.start} – ${task.deadline}`}
          onClick={open}
        >
          {task.title}
        </button>
      </div>
    </div>
  )
})

export function TimelineView({ project }: { project: Project }) {
  const filter = appStore((state) => state.filter)
  const query = appStore((state) => state.query)
  const theme = useResolvedTheme()
  const n = timelineDays(project)

  const labels = useMemo(
    () => timelineLabelDays(n).map((i) => ({ i, text: formatShortDate(addDays(project.start, i)) })),
    [n, project.start],
  )

  // One pass over the tasks: each phase's rows in the project's task order.
  const byPhase = useMemo(() => {
    const rows = new Map<string, Task[]>()
    for (const task of visibleTasks(project, filter, query)) {
      const list = rows.get(task.phaseId)
      if (list) list.push(task)
      else rows.set(task.phaseId, [task])
    }
    return rows
  }, [project, filter, query])

  const scroller = useRef<HTMLDivElement>(null)
  const bodies = useRef<(HTMLElement | null)[]>([])
  const phaseRows = project.phases.map((phase) => byPhase.get(phase.id) ?? noTasks)
  // A row whose task is deleted in the panel opened from it hands the focus to the next row.
  const rowKeys = useMemo(() => project.phases.flatMap((phase) => (byPhase.get(phase.id) ?? noTasks).map((task) => task.id)), [project.phases, byPhase])
  useFocusSuccessor(rowKeys)
  const windows = useRowWindows(scroller, bodies, phaseRows.map((rows) => rows.length), rowHeight)

  return (
    <div className="content-view gantt-view view-enter" ref={scroller}>
      <div className="gantt" style={{ minWidth: ganttMinWidth(n) }}>
        <div className="gantt-header">
          <span>Opgave</span>
          <div>
            {labels.map(({ i, text }) => (
              <span key={i} style={{ left: `${(i / n) * 100}%` }}>
                {text}
              </span>
            ))}
          </div>
        </div>
        {project.phases.map((phase, index) => {
          const rows = phaseRows[index]
          const { from, to } = windows[index]
          return (
            <section key={phase.id}>
              <h3>
                <span className="phase-color" style={{ background: phase.color }} />
                {phase.name}
              </h3>
              <div ref={(node) => void (bodies.current[index] = node)}>
                {from > 0 && <div aria-hidden="true" style={{ height: from * rowHeight }} />}
                {rows.slice(from, to).map((task) => {
                  const { left, width } = timelineBar(project, task)
                  return <TimelineRow key={task.id} task={task} left={left} width={width} background={taskColor(project, task, theme)} />
                })}
                {to < rows.length && <div aria-hidden="true" style={{ height: (rows.length - to) * rowHeight }} />}
              </div>
            </section>
          )
        })}
      </div>
    </div>
  )
}
