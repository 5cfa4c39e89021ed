import {
  memo,
  useCallback,
  useEffect,
  useLayoutEffect,
  useRef,
  useState,
  type KeyboardEvent,
  type PointerEvent,
  type SyntheticEvent,
} from 'react'
import { Handle, NodeResizeControl, Position, ResizeControlVariant, type OnResize, type OnResizeEnd, type OnResizeStart } from '@xyflow/react'
import { motion } from 'motion/react'
import { ArrowUpRight, Check, Clock3, LockKeyhole, MoveHorizontal } from 'lucide-react'
import { Checkbox } from '../kit/checkbox'
import { cn } from '../kit/cn'
import { customPropertyClass } from '../kit/custom-properties'
import { ProjectColorSelector } from '../kit/color-selector'
import { commitDecision } from '../kit/commit-input'
import { ContextMenu, ContextMenuContent, ContextMenuItem, ContextMenuLabel, ContextMenuSeparator, ContextMenuTrigger } from '../kit/context-menu'
import { focusPlace, focusSuccessor } from '../kit/focus-successor'
import { useMotionOff } from '../kit/motion'
import { PriorityMark } from '../kit/priority'
import { dataColor } from '../model/colors'
import { formatShortDate } from '../model/dates'
import { daysForWidth } from '../model/edits/cards'
import { boardGrid } from '../model/geometry'
import { boardInset, maxTaskHeight, minTaskHeight } from '../model/limits'
import type { Rect } from '../model/rect'
import type { Task } from '../model/schema'
import { appStore } from '../state/store'
import { LazyTip, useLazyTips, type LazyTips } from './lazy-tips'
import { daysText, keyboardStretchDays, settleMs, statusText } from './card-rules'
import { StackBadge } from './StackBadge'
import { keySelection } from './selection'
import { StackOrderMenu } from './StackOrderMenu'
import type { TaskNodeData } from './types'
import './task-card.css'

export interface TaskCardProps {
  id: string
  data: TaskNodeData
  selected: boolean
  dragging?: boolean
}

const stop = (event: SyntheticEvent) => event.stopPropagation()
const hoursFormat = new Intl.NumberFormat('da-DK')
const pressSlop = 4
const liftSpring = { type: 'spring', stiffness: 620, damping: 38, mass: 0.55 } as const
const stackSpring = { type: 'spring', stiffness: 200, damping: 15, mass: 1 } as const

function movedFar(from: { x: number; y: number } | null, event: { clientX: number; clientY: number }): boolean {
  return !!from && Math.hypot(event.clientX - from.x, event.clientY - from.y) > pressSlop
}

const storedProject = () => appStore.getState().currentProject()

/** One sticky-note card on the day grid: status, title, dates and the card's own controls. */
export const TaskCard = memo(function TaskCard({ id, data, selected, dragging = false }: TaskCardProps) {
  const { task, dayWidth } = data
  const motionAllowed = !useMotionOff()
  const completed = task.status === 'completed'
  const [previewDays, setPreviewDays] = useState<number | null>(null)
  const [settling, setSettling] = useState(false)
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null)
  const resized = useRef(false)
  // The menu is built on the first opening only; most cards are never right-clicked.
  const [menuUsed, setMenuUsed] = useState(false)

  const cancelTimer = () => {
    if (timer.current !== null) clearTimeout(timer.current)
    timer.current = null
  }
  useEffect(() => cancelTimer, [])

  // A right press on a locked card would start the pane's right-button pan, whose still release opens the board menu too.
  const cardRef = useRef<HTMLDivElement | null>(null)
  const tips = useLazyTips(cardRef)
  useEffect(() => {
    const element = cardRef.current
    if (!element) return
    const keep = (event: MouseEvent) => {
      if (event.button === 2) event.stopPropagation()
    }
    element.addEventListener('mousedown', keep)
    return () => element.removeEventListener('mousedown', keep)
  }, [])

  // A card deleted while it has the focus (the Delete key) hands it on to the board, not the page.
  useLayoutEffect(
    () => () => {
      const element = cardRef.current
      if (!element?.contains(document.activeElement)) return
      const place = focusPlace(element)
      queueMicrotask(() => {
        const lost = !document.activeElement || document.activeElement === document.body
        if (lost && !storedProject()?.tasks.some((candidate) => candidate.id === id)) focusSuccessor(place)
      })
    },
    [id],
  )

  const commit = (rect: Rect) => {
    setSettling(motionAllowed)
    appStore.getState().resizeCard(id, rect, data.phaseY)
    cancelTimer()
    timer.current = setTimeout(
      () => {
        timer.current = null
        setPreviewDays(null)
        setSettling(false)
      },
      motionAllowed ? settleMs : 0,
    )
    // Also when nothing was stored, the card returns to its stored size and place.
    data.rebuild()
  }

  // The resize control re-binds its listeners whenever its callbacks change, so they stay stable.
  const latest = useRef({ commit, task, dayWidth })
  latest.current = { commit, task, dayWidth }
  const onResizeStart = useCallback<OnResizeStart>(() => {
    const { task, dayWidth } = latest.current
    const project = storedProject()
    cancelTimer()
    setSettling(false)
    resized.current = false
    const width = project ? boardGrid(project).cardWidth(task) : task.width
    setPreviewDays(Math.round((width + 2 * boardInset) / dayWidth))
  }, [])
  const onResize = useCallback<OnResize>((_, params) => {
    resized.current = true
    setPreviewDays(daysForWidth(params.width, latest.current.dayWidth))
  }, [])
  const onHeightStart = useCallback<OnResizeStart>(() => {
    resized.current = false
  }, [])
  const onHeightResize = useCallback<OnResize>(() => {
    resized.current = true
  }, [])
  const onResizeEnd = useCallback<OnResizeEnd>((_, params) => {
    // A press without movement is a click on the grip, not a stretch.
    if (!resized.current) {
      setPreviewDays(null)
      return
    }
    resized.current = false
    latest.current.commit({ x: params.x, y: params.y, width: params.width, height: params.height })
  }, [])

  const onGripKey = (event: KeyboardEvent) => {
    if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') return
    event.preventDefault()
    event.stopPropagation()
    const project = storedProject()
    if (!project) return
    const days = keyboardStretchDays(project, task, event.key)
    if (days === null) return
    cancelTimer()
    setPreviewDays(days)
    commit({ x: boardGrid(project).dateToX(task.start), y: data.phaseY + task.y, width: days * dayWidth - 2 * boardInset, height: task.height })
  }

  const onCardKey = (event: KeyboardEvent) => {
    if (event.target !== event.currentTarget) return
    // Space selects the card reached by Tab, as a click does, so the keys that act on the selection act on it.
    if (event.key === ' ' && !event.repeat && !event.ctrlKey && !event.metaKey && !event.altKey) {
      const { selected, select } = appStore.getState()
      select(keySelection(selected, id, event.shiftKey))
      return
    }
    if (event.key !== 'Enter') return
    // The panel takes focus at once; the key's own press would otherwise reach its completion box.
    event.preventDefault()
    appStore.getState().openTask(id)
  }

  const editable = !task.locked && !data.phaseLocked && !data.compact
  const lifted = dragging && motionAllowed
  const { title } = task

  return (
    <ContextMenu onOpenChange={(open) => open && setMenuUsed(true)}>
      <ContextMenuTrigger>
        <motion.div
          ref={cardRef}
          className={cn(
            'post-it',
            task.colorMode === 'phase' && 'phase-colored',
            task.color,
            completed && 'completed',
            selected && 'is-selected',
            data.compact && 'stack-compact',
            data.stackCount !== 0 && 'has-stack',
            previewDays !== null && !settling && 'is-stretching',
            settling && 'is-stretch-settling',
            customPropertyClass({ '--inherited-light': data.colorLight, '--inherited-dark': data.colorDark }),
          )}
          tabIndex={0}
          role="group"
          aria-label={`${title}, ${completed ? 'afsluttet' : 'opgave'}`}
          onKeyDown={onCardKey}
          onPointerEnter={tips.onPointerEnter}
          onFocus={tips.onFocus}
          initial={false}
          animate={{ scale: lifted ? 1.035 : data.compact ? 0.95 : 1, y: lifted ? -3 : 0 }}
          transition={data.stackMember && !dragging ? stackSpring : liftSpring}
        >
          {editable && (
            <>
              <NodeResizeControl
                className="stretch-control nodrag"
                position={Position.Right}
                resizeDirection="horizontal"
                autoScale={false}
                minWidth={dayWidth - 2 * boardInset}
                maxWidth={data.maxWidth}
                minHeight={minTaskHeight}
                maxHeight={maxTaskHeight}
                onResizeStart={onResizeStart}
                onResize={onResize}
                onResizeEnd={onResizeEnd}
              >
                <LazyTip tips={tips} label="Træk for at ændre antal dage · ← / →">
                  <button type="button" className="stretch-grip" aria-label={`Stræk ${title} over dage`} onClick={stop} onKeyDown={onGripKey}>
                    <MoveHorizontal size={15} />
                  </button>
                </LazyTip>
              </NodeResizeControl>
              {selected && (
                <NodeResizeControl
                  className="note-height-control nodrag"
                  variant={ResizeControlVariant.Line}
                  position={Position.Bottom}
                  resizeDirection="vertical"
                  minWidth={dayWidth - 2 * boardInset}
                  minHeight={minTaskHeight}
                  maxHeight={maxTaskHeight}
                  onResizeStart={onHeightStart}
                  onResize={onHeightResize}
                  onResizeEnd={onResizeEnd}
                />
              )}
            </>
          )}
          {previewDays !== null && (
            <span className="stretch-preview" aria-live="polite">
              {daysText(previewDays)}
            </span>
          )}
          <LazyTip tips={tips} label="Slip en forbindelse her">
            <Handle type="target" position={Position.Left} />
          </LazyTip>
          <LazyTip tips={tips} label="Træk en ny forbindelse herfra">
            <Handle type="source" position={Position.Right} />
          </LazyTip>
          <div className="note-top">
            <TaskCardCheck title={title} done={completed} toggle={() => appStore.getState().toggleTask(id)} />
            <span className={cn('note-status', data.blocked && 'blocked')}>
              {completed ? <Check size={11} /> : <i className={cn('status-dot', task.status)} />} {statusText(task.status, data.blocked)}
            </span>
            {task.locked && <LockKeyhole size={12} />}
          </div>
          <TaskCardTitle task={task} tips={tips} />
          {data.stackCount !== 0 && (
            <>
              <StackBadge count={data.stackCount} open={data.expanded} onToggle={data.toggleStack} />
              <StackOrderMenu task={task} />
            </>
          )}
          <CardBottom task={task} />
        </motion.div>
      </ContextMenuTrigger>
      {/* Clicks in the portalled menu bubble through React; they must not reach the node and select it. */}
      {menuUsed && (
        <span style={{ display: 'contents' }} onClick={stop} onDoubleClick={stop}>
          <ContextMenuContent className="flow-folder-context">
            <TaskCardMenu task={task} stackMember={data.stackMember} />
          </ContextMenuContent>
        </span>
      )}
    </ContextMenu>
  )
})

function CardBottom({ task }: { task: Task }) {
  const done = task.checklist.filter((item) => item.done).length
  return (
    <div className="note-bottom">
      <span>
        {formatShortDate(task.deadline)}
        {task.estimate > 0 && (
          <span className="note-hours">
            <Clock3 size={11} />
            {hoursFormat.format(task.estimate)} t
          </span>
        )}
      </span>
      <span>
        {task.checklist.length > 0 && `${done}/${task.checklist.length} `}
        <PriorityMark value={task.priority} />
      </span>
      <ArrowUpRight size={13} />
    </div>
  )
}

// The swatches are entries of the menu: its arrow keys reach them, Enter or Space chooses one.
const swatchAsEntry = { role: 'menuitemradio', tabIndex: -1, 'data-context-menu-item': 'true' } as const

function TaskCardMenu({ task, stackMember }: { task: Task; stackMember: boolean }) {
  const store = appStore.getState
  const phaseColor = appStore((state) => state.currentProject()?.phases.find((candidate) => candidate.id === task.phaseId)?.color)
  const phaseMode = task.colorMode === 'phase'
  return (
    <>
      <ContextMenuItem onSelect={() => store().openTask(task.id)}>Redigér</ContextMenuItem>
      <ContextMenuItem onSelect={() => store().toggleTask(task.id)}>{task.status === 'completed' ? 'Genåbn' : 'Afslut'}</ContextMenuItem>
      <ContextMenuItem
        textValue="Duplikér"
        onSelect={() => {
          store().select([task.id])
          store().duplicateTasks()
        }}
      >
        Duplikér <kbd>Ctrl+D</kbd>
      </ContextMenuItem>
      {(stackMember || task.stackDetached) && (
        <ContextMenuItem
          disabled={task.locked}
          onSelect={() => store().toggleStackAttachment(task.id)}
        >
          {task.stackDetached ? 'Tilslut stak' : 'Afkobl fra stak'}
        </ContextMenuItem>
      )}
      <ContextMenuLabel>Farve</ContextMenuLabel>
      <ContextMenuItem textValue="Arv fasens farve" onSelect={() => store().editTask(task.id, { colorMode: 'phase' })}>
        <span className="phase-color-chip" style={{ backgroundColor: dataColor(phaseColor) }} />
        {phaseMode ? '✓ ' : ''}Arv fasens farve
      </ContextMenuItem>
      <div className="task-card-swatches">
        <ProjectColorSelector
          label="Opgavefarve"
          allowNone={false}
          value={phaseMode ? null : task.color}
          onChange={(key) => {
            if (key) store().editTask(task.id, { color: key })
          }}
          itemProps={swatchAsEntry}
        />
      </div>
      <ContextMenuItem onSelect={() => store().editTask(task.id, { locked: !task.locked })}>{task.locked ? 'Lås op' : 'Lås position'}</ContextMenuItem>
      <ContextMenuSeparator />
      <ContextMenuItem
        tone="destructive"
        textValue="Slet"
        onSelect={() => {
          store().select([task.id])
          store().deleteTasks()
        }}
      >
        Slet <kbd>Delete</kbd>
      </ContextMenuItem>
    </>
  )
}

/** The completion check; a press that wanders off before release does not toggle. */
function TaskCardCheck({ title, done, toggle }: { title: string; done: boolean; toggle: () => void }) {
  const pressed = useRef<{ x: number; y: number } | null>(null)
  const moved = useRef(false)
  return (
    <Checkbox
      aria-label={`Afslut ${title}`}
      checked={done}
      className="nodrag note-check"
      onPointerDown={(event: PointerEvent<HTMLButtonElement>) => {
        pressed.current = { x: event.clientX, y: event.clientY }
        moved.current = false
        event.currentTarget.setPointerCapture(event.pointerId)
        event.stopPropagation()
      }}
      onPointerMove={(event: PointerEvent<HTMLButtonElement>) => {
        if (event.buttons !== 0 && movedFar(pressed.current, event)) moved.current = true
      }}
      onKeyDown={() => {
        moved.current = false
      }}
      onClick={stop}
      onCheckedChange={() => {
        if (!moved.current) toggle()
      }}
    />
  )
}

const shellKeys = new Set(['s', 'k'])
const reachesShell = (event: KeyboardEvent<HTMLElement>) => (event.ctrlKey || event.metaKey) && shellKeys.has(event.key.toLowerCase())

/** Ends a rename once: stores the trimmed draft unless it was cancelled, is empty or changes nothing. */
function endRename(session: { open: boolean; cancelled: boolean }, draft: string, id: string, title: string): void {
  if (!session.open) return
  session.open = false
  const decision = commitDecision(draft, title)
  if (!session.cancelled && decision.kind === 'commit') appStore.getState().editTask(id, { title: decision.text })
}

/** The title, renamed in place: Enter or leaving the field commits, Escape discards. */
function TaskCardTitle({ task, tips }: { task: Task; tips: LazyTips }) {
  const [editing, setEditing] = useState(false)
  const [draft, setDraft] = useState('')
  const pressed = useRef<{ x: number; y: number } | null>(null)
  const session = useRef({ open: false, cancelled: false })
  const field = useRef<HTMLTextAreaElement | null>(null)
  const button = useRef<HTMLButtonElement | null>(null)
  // Set when Enter or Escape ends the renaming: the field goes, and the focus goes back to the title instead of the page.
  const refocus = useRef(false)

  useLayoutEffect(() => {
    if (editing) {
      field.current?.focus({ preventScroll: true })
      field.current?.select()
    } else if (refocus.current) {
      refocus.current = false
      button.current?.focus({ preventScroll: true })
    }
  }, [editing])

  const start = () => {
    session.current = { open: true, cancelled: false }
    setDraft(task.title)
    appStore.getState().select([task.id])
    setEditing(true)
  }
  const finish = () => {
    endRename(session.current, draft, task.id, task.title)
    setEditing(false)
  }
  // A card panned out of the view while renamed is taken off the page without a blur: it keeps what was typed.
  const latest = useRef({ draft, id: task.id, title: task.title })
  useLayoutEffect(() => {
    latest.current = { draft, id: task.id, title: task.title }
  })
  useEffect(
    () => () => {
      const { draft: text, id, title } = latest.current
      endRename(session.current, text, id, title)
    },
    [],
  )

  if (!editing) {
    return (
      <LazyTip tips={tips} label="Klik for at omdøbe opgaven">
        <button
          ref={button}
          type="button"
          className="note-title note-title-editable"
          onPointerDown={(event) => {
            pressed.current = { x: event.clientX, y: event.clientY }
          }}
          onClick={(event) => {
            event.stopPropagation()
            // detail 0 is a keyboard activation, which never counts as a moved press.
            if (event.detail > 0 && movedFar(pressed.current, event)) return
            start()
          }}
          onKeyDown={(event) => {
            if (event.key === 'Enter' || event.key === ' ') event.stopPropagation()
          }}
          onDoubleClick={stop}
        >
          {task.title}
        </button>
      </LazyTip>
    )
  }
  return (
    <textarea
      ref={field}
      className="note-title-input nodrag nowheel"
      aria-label="Opgavens navn på kortet"
      maxLength={500}
      value={draft}
      onChange={(event) => setDraft(event.target.value)}
      onKeyDown={(event) => {
        // Saving and the palette stay reachable while renaming; every other key is the field's.
        if (!reachesShell(event)) event.stopPropagation()
        if (event.key === 'Enter' && !event.shiftKey) {
          event.preventDefault()
          refocus.current = true
          finish()
        } else if (event.key === 'Escape') {
          event.preventDefault()
          session.current.cancelled = true
          refocus.current = true
          finish()
        }
      }}
      onBlur={finish}
      onClick={stop}
      onDoubleClick={stop}
    />
  )
}
