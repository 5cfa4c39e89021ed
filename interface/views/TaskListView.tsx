import { memo, useLayoutEffect, useMemo, useRef, useState } from 'react'
import { ArrowDown, ArrowUpRight, Plus } from 'lucide-react'
import { Button } from '../kit/button'
import { Checkbox } from '../kit/checkbox'
import { CommitInput } from '../kit/commit-input'
import { customPropertyClass } from '../kit/custom-properties'
import { focusItem, useFocusSuccessor } from '../kit/focus-successor'
import { PriorityMark, PrioritySelect, priorityChoiceClass } from '../kit/priority'
import { OptionSelect } from '../kit/select'
import { taskColor } from '../model/colors'
import { visibleTasks } from '../model/rules'
import { statusLabels, type Project, type Task, type TaskStatus } from '../model/schema'
import { appStore } from '../state/store'
import { RowDatePicker } from './RowDatePicker'
import { RowSelect } from './RowSelect'
import { sortLabel, sortOptions, sortTaskRows, type SortKey } from './task-rows'
import { useRowWindows } from './use-row-windows'
import './views.css'

type Options = ReadonlyArray<readonly [string, string]>

const statusOptions: Options = Object.entries(statusLabels)

interface TaskRowProps {
  task: Task
  phaseOptions: Options
  phaseName: string
  rowColor: string
  rowDarkColor: string
  phaseColor: string | undefined
}

// Handlers reach the store when the user acts, so a row's props are only its own data and it redraws alone.
const TaskRow = memo(function TaskRow({ task, phaseOptions, phaseName, rowColor, rowDarkColor, phaseColor }: TaskRowProps) {
  const { id } = task
  const edit = appStore.getState().editTask
  const style: Record<string, string> = { '--row-color': rowColor, '--row-dark-color': rowDarkColor }
  if (phaseColor !== undefined) style['--phase-row-color'] = phaseColor
  return (
    <tr data-task-color={task.color} className={customPropertyClass(style)} {...{ [focusItem]: id }}>
      <td>
        <Checkbox aria-label={`Afslut ${task.title}`} checked={task.status === 'completed'} onCheckedChange={() => appStore.getState().toggleTask(id)} />
        <CommitInput label="Opgavetitel" value={task.title} onCommit={(title) => edit(id, { title })} />
        <button type="button" aria-label="Åbn detaljer" onClick={() => appStore.getState().openTask(id)}>
          <ArrowUpRight size={14} />
        </button>
      </td>
      <td className="phase-cell">
        <span className="list-phase-dot" aria-hidden="true" />
        <RowSelect label="Fase" valueText={phaseName}>
          {() => <OptionSelect defaultOpen label="Fase" value={task.phaseId} options={phaseOptions} onChange={(phaseId) => edit(id, { phaseId })} />}
        </RowSelect>
      </td>
      <td data-status={task.status}>
        <RowSelect label="Status" valueText={statusLabels[task.status]}>
          {() => (
            <OptionSelect defaultOpen label="Status" value={task.status} options={statusOptions} onChange={(status) => edit(id, { status: status as TaskStatus })} />
          )}
        </RowSelect>
      </td>
      <td>
        <RowDatePicker label="Deadline" value={task.deadline} onChange={(deadline) => edit(id, { deadline })} />
      </td>
      <td>
        <RowSelect label="Prioritet" valueText={<PriorityMark value={task.priority} />} className={priorityChoiceClass(task.priority)}>
          {() => <PrioritySelect defaultOpen value={task.priority} onChange={(priority) => edit(id, { priority })} />}
        </RowSelect>
      </td>
      <td>
        {task.tags.map((tag, index) => (
          <span className="tag" key={index}>
            {tag}
          </span>
        ))}
      </td>
    </tr>
  )
})

// A row's height with its 36 px controls; measured again once a row is drawn.
const estimatedRowHeight = 57

export function TaskListView({ project }: { project: Project }) {
  const filter = appStore((state) => state.filter)
  const query = appStore((state) => state.query)
  const [sortKey, setSortKey] = useState<SortKey>('deadline')
  const [descending, setDescending] = useState(false)
  const { phases } = project

  const rows = useMemo(() => {
    return sortTaskRows(visibleTasks(project, filter, query), project.phases, sortKey, descending)
  }, [project, filter, query, sortKey, descending])

  // A row that leaves with the focus (its task deleted in the panel, or edited out of the filter) hands it on.
  const rowKeys = useMemo(() => rows.map((task) => task.id), [rows])
  const emptyAdd = useRef<HTMLButtonElement>(null)
  useFocusSuccessor(rowKeys, () => emptyAdd.current)
  const phaseOptions = useMemo<Options>(() => phases.map((phase) => [phase.id, phase.name] as const), [phases])
  const phaseById = useMemo(() => new Map(phases.map((phase) => [phase.id, phase])), [phases])
  const scroller = useRef<HTMLDivElement>(null)
  const bodies = useRef<(HTMLElement | null)[]>([])
  const [rowHeight, setRowHeight] = useState(estimatedRowHeight)
  const [range] = useRowWindows(scroller, bodies, [rows.length], rowHeight)
  // Measured after every drawing; it sets the height only when the rows drawn say otherwise, so it settles.
  // eslint-disable-next-line react-hooks/exhaustive-deps
  useLayoutEffect(() => {
    const drawn = bodies.current[0]?.querySelectorAll<HTMLElement>('tr[data-task-color]')
    if (!drawn?.length) return
    const first = drawn[0]
    const last = drawn[drawn.length - 1]
    // The mean over the drawn rows: the first row is a pixel taller than the rest.
    const measured = (last.offsetTop + last.offsetHeight - first.offsetTop) / drawn.length
    if (Math.abs(measured - rowHeight) > 0.5) setRowHeight(measured)
  })

  return (
    <div className="content-view list-view view-enter" ref={scroller}>
      <div className="list-heading">
        <h2>
          Alle opgaver <span>{rows.length}</span>
        </h2>
        <RowSelect label="Sortér opgaver" valueText={sortLabel(sortKey)}>
          {() => <OptionSelect defaultOpen label="Sortér opgaver" value={sortKey} options={sortOptions} onChange={(key) => setSortKey(key as SortKey)} />}
        </RowSelect>
        <Button variant="ghost" aria-label="Faldende rækkefølge" aria-pressed={descending} onClick={() => setDescending((value) => !value)}>
          <ArrowDown style={descending ? { transform: 'rotate(180deg)' } : undefined} />
        </Button>
      </div>
      <div className="task-table-wrapper">
        <table className="task-table">
          <thead>
            <tr>
              <th>Opgave</th>
              <th>Fase</th>
              <th>Status</th>
              <th>Deadline</th>
              <th>Prioritet</th>
              <th>Tags</th>
            </tr>
          </thead>
          <tbody ref={(node) => void (bodies.current[0] = node)}>
            {range.from > 0 && <tr className="task-table-spacer" aria-hidden="true" style={{ height: range.from * rowHeight }} />}
            {rows.slice(range.from, range.to).map((task) => (
              <TaskRow
                key={task.id}
                task={task}
                phaseOptions={phaseOptions}
                phaseName={phaseById.get(task.phaseId)?.name ?? ''}
                rowColor={taskColor(project, task, 'light')}
                rowDarkColor={taskColor(project, task, 'dark')}
                phaseColor={phaseById.get(task.phaseId)?.color}
              />
            ))}
            {range.to < rows.length && <tr className="task-table-spacer" aria-hidden="true" style={{ height: (rows.length - range.to) * rowHeight }} />}
          </tbody>
        </table>
      </div>
      {rows.length === 0 && (
        <div className="inline-empty">
          <p>Ingen opgaver i denne visning.</p>
          <Button ref={emptyAdd} onClick={() => appStore.getState().addTask()}>
            <Plus />
            Opret opgave
          </Button>
        </div>
      )}
    </div>
  )
}
