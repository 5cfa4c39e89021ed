import { memo, useEffect, useMemo, useRef, useState, type CSSProperties, type KeyboardEvent } from 'react'
import { Check, Diamond } from 'lucide-react'
import { Button } from '../kit/button'
import { customPropertyClass } from '../kit/custom-properties'
import { focusItem, useFocusSuccessor } from '../kit/focus-successor'
import { taskColor } from '../model/colors'
import { formatShortDate, localNoon, today, weekLanes, type DateString, type WeekLaneItem } from '../model/dates'
import { visibleTasks } from '../model/rules'
import type { Milestone, Project, Task } from '../model/schema'
import { appStore } from '../state/store'
import { calendarGrid, calendarSpanRow, calendarSpanTop, calendarWeekHeight, dayFromKey, stepMonth, weekdayHeads } from './calendar'
import { useRowWindows } from './use-row-windows'
import './views.css'

const monthHeading = new Intl.DateTimeFormat('da-DK', { month: 'long', year: 'numeric' })

function monthTitle(month: string): string {
  return monthHeading.format(localNoon(`${month}-01`))
}

const dayName = new Intl.DateTimeFormat('da-DK', { weekday: 'long', day: 'numeric', month: 'long', year: 'numeric' })

const noMilestones: Milestone[] = []

// The lane item's fields one by one, so that an unchanged span keeps equal props and is not drawn again.
type SpanProps = WeekLaneItem<Task> & { light: string; dark: string }

const CalendarSpan = memo(function CalendarSpan({ task, from, to, row, continuesBefore, continuesAfter, light, dark }: SpanProps) {
  const style = {
    gridColumn: `${from + 1} / span ${to - from + 1}`,
    gridRow: 1,
    marginTop: calendarSpanTop(row),
  } as CSSProperties
  return (
    <button
      type="button"
      className={`calendar-task calendar-span${continuesBefore ? ' continues-before' : ''}${continuesAfter ? ' continues-after' : ''} ${customPropertyClass({ '--calendar-color': light, '--calendar-dark-color': dark })}`}
      data-task-id={task.id}
      {...{ [focusItem]: task.id }}
      data-span={to - from + 1}
      style={style}
      title={`${task.title} · ${formatShortDate(task.start)} – ${formatShortDate(task.deadline)}`}
      onClick={() => appStore.getState().openTask(task.id)}
    >
      {continuesBefore && <span aria-hidden="true">‹</span>}
      {task.status === 'completed' && <Check size={10} />}
      <span className="calendar-task-name">{task.title}</span>
      {continuesAfter && <span aria-hidden="true">›</span>}
    </button>
  )
})

export function CalendarView({ project }: { project: Project }) {
  const filter = appStore((state) => state.filter)
  const query = appStore((state) => state.query)
  const firstDay = appStore((state) => state.workspace?.settings.firstDay ?? 'monday')
  const [month, setMonth] = useState(() => project.start.slice(0, 7))
  // The day the keyboard is on: the days' one tab stop, moved by the arrows.
  const [keyDay, setKeyDay] = useState<DateString | null>(null)
  const movedByKey = useRef(false)
  // Taken at every render, so today's mark moves on at the next drawing.
  const now = today()

  const days = useMemo(() => calendarGrid(month, firstDay), [month, firstDay])
  // Filtered once per render of the tasks, not once per week.
  const shown = useMemo(() => visibleTasks(project, filter, query), [project, filter, query])
  const milestonesByDay = useMemo(() => {
    const byDay = new Map<DateString, Milestone[]>()
    for (const milestone of project.milestones) {
      const list = byDay.get(milestone.date)
      if (list) list.push(milestone)
      else byDay.set(milestone.date, [milestone])
    }
    return byDay
  }, [project.milestones])

  const weeks = useMemo(() => Array.from({ length: 6 }, (_, w) => days.slice(w * 7, w * 7 + 7)), [days])
  const tabDay = keyDay !== null && days.includes(keyDay) ? keyDay : now.startsWith(month) ? now : `${month}-01`
  const grid = useRef<HTMLDivElement>(null)
  useEffect(() => {
    if (!movedByKey.current) return
    movedByKey.current = false
    grid.current?.querySelector<HTMLElement>(`[data-day="${tabDay}"]`)?.focus()
  }, [tabDay])
  // Enter or Space on a day adds a task there as a double-click does; the arrows, Home and End move between days.
  const onDayKey = (event: KeyboardEvent<HTMLElement>, day: DateString, column: number) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault()
      if (!event.repeat) appStore.getState().addTask(undefined, day)
      return
    }
    const next = dayFromKey(event.key, day, column)
    if (next === null || event.altKey || event.ctrlKey || event.metaKey) return
    // Taken from the window's shortcuts, which would move the selected tasks.
    event.preventDefault()
    if (next === day) return
    movedByKey.current = true
    if (!days.includes(next)) setMonth(next.slice(0, 7))
    setKeyDay(next)
  }
  const weekItems = useMemo(() => weeks.map((week) => weekLanes(shown, week[0])), [weeks, shown])
  // A span whose task is deleted in the panel opened from it hands the focus to the next span, else to the days.
  const spanKeys = useMemo(() => weekItems.flatMap((lanes) => lanes.map((item) => item.task.id)), [weekItems])
  useFocusSuccessor(spanKeys, () => grid.current?.querySelector<HTMLElement>('.calendar-cell [tabindex="0"]') ?? null)
  const weekRows = weekItems.map((lanes) => lanes.reduce((most, item) => Math.max(most, item.row + 1), 0))
  // A busy month holds rows of spans far below the window: only those near the viewport are drawn.
  const scroller = useRef<HTMLDivElement>(null)
  const bodies = useRef<(HTMLElement | null)[]>([])
  const windows = useRowWindows(scroller, bodies, weekRows, calendarSpanRow, calendarSpanTop(0))
  return (
    <div className="content-view calendar-view view-enter" ref={scroller}>
      <div className="calendar-heading">
        <h2>{monthTitle(month)}</h2>
        <Button variant="outline" onClick={() => setMonth((current) => stepMonth(current, -1))}>
          Forrige
        </Button>
        <Button variant="outline" onClick={() => setMonth(today().slice(0, 7))}>
          I dag
        </Button>
        <Button variant="outline" onClick={() => setMonth((current) => stepMonth(current, 1))}>
          Næste
        </Button>
      </div>
      <div className="calendar-grid" ref={grid}>
        {weekdayHeads[firstDay].map((head) => (
          <div className="calendar-weekday" key={head}>
            {head}
          </div>
        ))}
        {weeks.map((week, w) => {
          const { from, to } = windows[w]
          return (
            <div className="calendar-week" key={week[0]} ref={(node) => void (bodies.current[w] = node)} style={{ minHeight: calendarWeekHeight(weekRows[w]) }}>
              {week.map((day, k) => (
                <div
                  key={day}
                  className={`calendar-cell${day.slice(0, 7) !== month ? ' outside' : ''}${day === now ? ' is-today' : ''}`}
                  style={{ gridColumn: k + 1, gridRow: 1 }}
                  onDoubleClick={() => appStore.getState().addTask(undefined, day)}
                >
                  {/* The day's number is where the keyboard stands on the day. */}
                  <span
                    role="button"
                    tabIndex={day === tabDay ? 0 : -1}
                    aria-label={dayName.format(localNoon(day))}
                    aria-current={day === now ? 'date' : undefined}
                    data-day={day}
                    onKeyDown={(event) => onDayKey(event, day, k)}
                    onFocus={() => setKeyDay(day)}
                  >
                    {Number(day.slice(8, 10))}
                  </span>
                  <div className="calendar-milestones">
                    {(milestonesByDay.get(day) ?? noMilestones).map((milestone) => (
                      <small key={milestone.id} style={{ color: milestone.color }}>
                        <Diamond size={10} />
                        {milestone.name}
                      </small>
                    ))}
                  </div>
                </div>
              ))}
              {weekItems[w]
                .filter((item) => item.row >= from && item.row < to)
                .map((item) => (
                  <CalendarSpan key={item.task.id} {...item} light={taskColor(project, item.task, 'light')} dark={taskColor(project, item.task, 'dark')} />
                ))}
            </div>
          )
        })}
      </div>
    </div>
  )
}
