import { memo, useLayoutEffect, useMemo, useRef, useState, type DragEvent, type FocusEvent } from 'react'
import { customPropertyClass } from '../kit/custom-properties'
import { focusItem, useFocusSuccessor } from '../kit/focus-successor'
import { cn } from '../kit/cn'
import { OptionSelect } from '../kit/select'
import { PriorityMark } from '../kit/priority'
import { taskColor } from '../model/colors'
import { formatShortDate } from '../model/dates'
import { visibleTasks } from '../model/rules'
import type { Project, Task, WorkSort } from '../model/schema'
import { appStore } from '../state/store'
import {
  columnBeside,
  drawnRuns,
  heldItems,
  leavesPlaceholder,
  placeholderHeight,
  sortWorkTasks,
  workColumnLabels,
  workColumnOf,
  workColumns,
  workTaskType,
  type WorkColumnStatus,
} from './work-rules'
import { RowSelect } from './RowSelect'
import { useWorkWindows } from './use-work-windows'
import './views.css'

const sortOptions = [
  ['date', 'Dato først'],
  ['priority', 'Prioritet først'],
] as const

const moveOptions = (['todo', 'progress', 'completed'] as const).map((status) => [status, workColumnLabels[status]] as const)

interface CardHandlers {
  move(id: string, target: WorkColumnStatus): void
  moveKeepingFocus(id: string, target: WorkColumnStatus): void
  dragStart(event: DragEvent<HTMLElement>, id: string): void
  dragEnd(): void
}

interface WorkCardProps {
  task: Task
  /** The card's place among its column's cards, and how many there are: most of them are not drawn. */
  position: number
  count: number
  phaseName: string
  color: string
  darkColor: string
  dragging: boolean
  handlers: CardHandlers
}

// Memoised on the task record and its drag mark: a move or a drag redraws only the cards it touches.
const WorkCard = memo(function WorkCard({ task, position, count, phaseName, color, darkColor, dragging, handlers }: WorkCardProps) {
  const dates = task.deadline === task.start ? formatShortDate(task.start) : `${formatShortDate(task.start)} – ${formatShortDate(task.deadline)}`
  return (
    <article
      className={cn('work-card', dragging && 'is-dragging', customPropertyClass({ '--work-color': color, '--work-dark-color': darkColor }))}
      data-task-id={task.id}
      {...{ [focusItem]: task.id }}
      tabIndex={0}
      aria-label={task.title}
      aria-posinset={position}
      aria-setsize={count}
      aria-keyshortcuts="Enter Alt+ArrowLeft Alt+ArrowRight"
      draggable
      onKeyDown={(event) => {
        if (event.target !== event.currentTarget) return
        if (event.key === 'Enter') {
          event.preventDefault()
          appStore.getState().openTask(task.id)
          return
        }
        const target = event.altKey && !event.ctrlKey && !event.metaKey ? columnBeside(task.status, event.key) : null
        if (target === null) return
        event.preventDefault()
        handlers.moveKeepingFocus(task.id, target)
      }}
      onDragStart={(event) => handlers.dragStart(event, task.id)}
      onDragEnd={handlers.dragEnd}
    >
      <small>{phaseName}</small>
      <button type="button" className="work-card-title" onClick={() => appStore.getState().openTask(task.id)}>
        {task.title}
      </button>
      <footer>
        <PriorityMark value={task.priority} />
        <span>{dates}</span>
      </footer>
      {/* Until first used, a stand-in: hundreds of mounted selects make every filtering keystroke redraw seconds long. */}
      <RowSelect label={`Flyt ${task.title}`} valueText={workColumnLabels[workColumnOf(task.status)]}>
        {() => (
          <OptionSelect
            defaultOpen
            label={`Flyt ${task.title}`}
            value={workColumnOf(task.status)}
            options={moveOptions}
            onChange={(target) => handlers.moveKeepingFocus(task.id, target as WorkColumnStatus)}
          />
        )}
      </RowSelect>
    </article>
  )
})

const WorkPlaceholder = memo(function WorkPlaceholder({ task }: { task: Task }) {
  const column = task.status === 'completed' ? workColumnLabels.completed : workColumnLabels.progress
  return (
    <div
      className="work-placeholder"
      data-placeholder-id={task.id}
      role="img"
      aria-label={`${task.title} er flyttet fra Planlagt`}
      title={`${task.title} · ${column}`}
      style={{ height: task.plannedPlaceholder?.height }}
    />
  )
})

// Stands in for the items of a column that are not drawn; none when there are none.
function Spacer({ height }: { height: number }) {
  return height > 0 ? <div className="work-spacer" aria-hidden="true" style={{ height }} /> : null
}

function changeSort(value: string) {
  appStore.getState().setSettings({ workSort: value as WorkSort }, { undoable: true })
}

export function WorkView({ project }: { project: Project }) {
  const filter = appStore((state) => state.filter)
  const query = appStore((state) => state.query)
  const workSort = appStore((state) => state.workspace?.settings.workSort ?? 'date')
  const [over, setOver] = useState<WorkColumnStatus | null>(null)
  const [dragging, setDragging] = useState<string | null>(null)
  // The card that last had the focus in the view: kept drawn when scrolled out, so the focus and Tab go on from it.
  const [focused, setFocused] = useState<string | null>(null)
  const root = useRef<HTMLDivElement>(null)
  const current = useRef(project)
  current.current = project
  // A card moved by the keyboard or its select is drawn anew in its new column; it gets the focus back there.
  const refocus = useRef<string | null>(null)
  useLayoutEffect(() => {
    const id = refocus.current
    if (id === null) return
    refocus.current = null
    // Only focus that the move dropped is given back: a move that drew nothing must not steal it at a later drawing.
    if (document.activeElement !== null && document.activeElement !== document.body) return
    root.current?.querySelector<HTMLElement>(`.work-card[data-task-id="${CSS.escape(id)}"]`)?.focus()
  })

  // Stable for the life of the view, so the memoised cards never redraw for a new handler.
  const handlers = useMemo<CardHandlers>(() => {
    const clear = () => {
      setOver(null)
      setDragging(null)
    }
    const handlers: CardHandlers = {
      move(id, target) {
        const task = current.current.tasks.find((candidate) => candidate.id === id)
        if (task) {
          if (leavesPlaceholder(task.status, target)) {
            const card = root.current?.querySelector<HTMLElement>(`.work-card[data-task-id="${CSS.escape(id)}"]`)
            // offsetHeight is in CSS px; the on-screen box grows with the interface scale.
            appStore.getState().editTask(id, { status: target, plannedPlaceholder: { height: placeholderHeight(card?.offsetHeight) } })
          } else {
            appStore.getState().editTask(id, { status: target })
          }
        }
        clear()
      },
      moveKeepingFocus(id, target) {
        refocus.current = id
        setFocused(id)
        handlers.move(id, target)
      },
      dragStart(event, id) {
        event.dataTransfer.setData(workTaskType, id)
        event.dataTransfer.effectAllowed = 'move'
        setDragging(id)
      },
      dragEnd: clear,
    }
    return handlers
  }, [])

  const phaseNames = useMemo(() => new Map(project.phases.map((phase) => [phase.id, phase.name])), [project.phases])
  const columns = useMemo(() => {
    // The work board shows completed tasks whatever the board hides.
    const shownProject = { ...project, board: { ...project.board, hideCompleted: false } }
    return workColumns(sortWorkTasks(visibleTasks(shownProject, filter, query), workSort))
  }, [project, filter, query, workSort])
  // A card whose task is deleted in the panel opened from it, or filtered out by a move, hands the focus on.
  const cardKeys = useMemo(() => columns.flatMap((column) => column.items.filter((item) => item.kind === 'card').map((item) => item.task.id)), [columns])
  useFocusSuccessor(cardKeys)
  const { windows, offsets } = useWorkWindows(root, columns)
  const onFocus = (event: FocusEvent<HTMLElement>) => {
    // A select's options are portalled out of the view; their card keeps the mark.
    if (!(event.target instanceof Node) || !event.currentTarget.contains(event.target)) return
    const card = event.target instanceof Element ? event.target.closest<HTMLElement>('.work-card') : null
    setFocused(card?.dataset.taskId ?? null)
  }

  return (
    <div className="content-view work-view view-enter" ref={root} onFocus={onFocus}>
      <div className="work-heading">
        <h2>Dit arbejde lige nu</h2>
        <p>Træk dagens opgaver til I gang. Afsluttet tjekker dem også af på procesboardet.</p>
      </div>
      <div className="work-sort">
        <OptionSelect label="Sortér arbejdsflow" value={workSort} options={sortOptions} onChange={changeSort} />
      </div>
      <div className="work-columns">
        {columns.map((column, index) => (
          <section
            key={column.status}
            data-work-status={column.status}
            className={over === column.status ? 'work-column is-over' : 'work-column'}
            onDragOver={(event) => {
              event.preventDefault()
              setOver(column.status)
            }}
            onDragLeave={(event) => {
              const next = event.relatedTarget
              if (next instanceof Node && event.currentTarget.contains(next)) return
              setOver(null)
            }}
            onDrop={(event) => {
              event.preventDefault()
              handlers.move(event.dataTransfer.getData(workTaskType), column.status)
            }}
          >
            <header>
              <h3>{workColumnLabels[column.status]}</h3>
              <span>{column.cards}</span>
              {column.placeholders > 0 && <small className="work-moved-count">{column.placeholders} flyttet</small>}
            </header>
            {drawnRuns(windows[index], heldItems(column.items, focused, dragging), column.items.length).flatMap((run, at, runs) => [
              <Spacer key={`spacer-${at}`} height={offsets[index][run.from] - (at ? offsets[index][runs[at - 1].to] : 0)} />,
              ...column.items.slice(run.from, run.to).map((item) =>
                item.kind === 'card' ? (
                  <WorkCard
                    key={item.task.id}
                    task={item.task}
                    position={item.position}
                    count={column.cards}
                    phaseName={phaseNames.get(item.task.phaseId) ?? ''}
                    color={taskColor(project, item.task, 'light')}
                    darkColor={taskColor(project, item.task, 'dark')}
                    dragging={dragging === item.task.id}
                    handlers={handlers}
                  />
                ) : (
                  <WorkPlaceholder key={item.task.id} task={item.task} />
                ),
              ),
              ...(at === runs.length - 1 ? [<Spacer key="spacer-end" height={offsets[index][column.items.length] - offsets[index][run.to]} />] : []),
            ])}
            {column.items.length === 0 && <p className="work-empty">Træk en opgave hertil</p>}
          </section>
        ))}
      </div>
    </div>
  )
}
