import { useEffect, useMemo, useRef, useState, type DragEvent, type SyntheticEvent } from 'react'
import { ArrowDown, ArrowUp, GripVertical, ListOrdered } from 'lucide-react'
import { Popover, PopoverContent, PopoverTrigger } from '../kit/popover'
import { WithTooltip } from '../kit/tooltip'
import type { Task } from '../model/schema'
import { stackGroupKey, stackMembers } from '../model/stacks'
import { appStore } from '../state/store'
import { moveDownTarget } from './card-rules'
import './task-card.css'

export const stackTaskType = 'vestrand-stack-task'

const stop = (event: SyntheticEvent) => event.stopPropagation()

/** A button about to be disabled by its own move hands the focus to the row's other arrow, which the page would take otherwise. */
function keepFocusInRow(pressed: HTMLElement, other: 'up' | 'down') {
  pressed.closest('li')?.querySelector<HTMLElement>(`[data-move="${other}"]`)?.focus()
}

type Arrow = 'up' | 'down'

/**
 * The menu lives on the stack's front card; a move that puts another card in front hands the open menu over to that
 * card's, with the focus on the pressed arrow of the moved row. Taken by the menu that mounts in the same change.
 */
let handover: { stack: string; card: string; arrow: Arrow | null } | null = null

/** One undoable change: the card goes right before the target, or last without one. */
function move(stack: string, cardId: string, targetId: string | null, arrow: Arrow | null) {
  handover = { stack, card: cardId, arrow }
  appStore.getState().reorderStack(cardId, targetId)
  // The new front card's menu has mounted by now, or no other card came in front.
  setTimeout(() => {
    handover = null
  })
}

/** The moved row's pressed arrow, or its other one when the move disabled it. */
function arrowAfterMove(list: HTMLElement | null, card: string, arrow: Arrow): HTMLElement | null {
  const row = list?.querySelector(`li[data-id="${CSS.escape(card)}"]`)
  return row?.querySelector<HTMLElement>(`[data-move="${arrow}"]:not(:disabled)`) ?? row?.querySelector<HTMLElement>('[data-move]:not(:disabled)') ?? null
}

/** The stack's cards in order, reordered by dragging a row or with its arrow buttons. */
export function StackOrderMenu({ task }: { task: Task }) {
  const project = appStore((state) => state.currentProject())
  const stack = useMemo(() => (project ? stackMembers(project, task) : []), [project, task])
  const group = stackGroupKey(task)
  const [taken] = useState(() => (handover?.stack === group ? handover : null))
  const [open, setOpen] = useState(taken !== null)
  const focusOnOpen = useRef(taken)
  const list = useRef<HTMLUListElement>(null)
  useEffect(() => {
    if (taken && handover === taken) handover = null
  }, [taken])
  if (!project) return null

  const onDragStart = (event: DragEvent, id: string) => {
    event.stopPropagation()
    event.dataTransfer.setData(stackTaskType, id)
    event.dataTransfer.effectAllowed = 'move'
  }
  const onDrop = (event: DragEvent, targetId: string) => {
    event.preventDefault()
    event.stopPropagation()
    const id = event.dataTransfer.getData(stackTaskType)
    if (id) move(group, id, targetId, null)
  }

  return (
    <Popover open={open} onOpenChange={setOpen}>
      <WithTooltip label="Træk kortenes rækkefølge">
        <PopoverTrigger asChild>
          <button type="button" className="nodrag stack-order-trigger" aria-label="Rækkefølge i kortstak" onClick={stop}>
            <ListOrdered size={15} />
          </button>
        </PopoverTrigger>
      </WithTooltip>
      <PopoverContent
        className="stack-order-menu"
        align="end"
        onClick={stop}
        onDoubleClick={stop}
        onOpenAutoFocus={(event) => {
          const wanted = focusOnOpen.current
          focusOnOpen.current = null
          const arrow = wanted?.arrow ? arrowAfterMove(list.current, wanted.card, wanted.arrow) : null
          if (!arrow) return
          event.preventDefault()
          arrow.focus()
        }}
      >
        <strong>Rækkefølge i stakken</strong>
        <small>Træk et kort op eller ned.</small>
        <ul aria-label="Kort i stakken" ref={list}>
          {stack.map((card, index) => (
            <li
              key={card.id}
              data-id={card.id}
              className="stack-order-row"
              draggable
              onDragStart={(event) => onDragStart(event, card.id)}
              onDragOver={(event) => event.preventDefault()}
              onDrop={(event) => onDrop(event, card.id)}
            >
              <GripVertical size={14} aria-hidden="true" />
              <span>{card.title}</span>
              <button
                type="button"
                data-move="up"
                aria-label={`Flyt ${card.title} op`}
                disabled={index === 0}
                onClick={(event) => {
                  if (index === 1) keepFocusInRow(event.currentTarget, 'down')
                  move(group, card.id, stack[index - 1].id, 'up')
                }}
              >
                <ArrowUp size={13} />
              </button>
              <button
                type="button"
                data-move="down"
                aria-label={`Flyt ${card.title} ned`}
                disabled={index === stack.length - 1}
                onClick={(event) => {
                  if (index === stack.length - 2) keepFocusInRow(event.currentTarget, 'up')
                  move(group, card.id, moveDownTarget(stack, index), 'down')
                }}
              >
                <ArrowDown size={13} />
              </button>
            </li>
          ))}
        </ul>
      </PopoverContent>
    </Popover>
  )
}
