import { useMemo, type DragEvent, type SyntheticEvent } from 'react'
import { ArrowDown, ArrowUp, GripVertical, ListOrdered } from 'lucide-react'
import { Popover, PopoverContent, PopoverTrigger } from '../kit/popover'
import { WithTooltip } from '../kit/tooltip'
import type { Task } from '../model/schema'
import { stackMembers } from '../model/stacks'
import { appStore } from '../state/store'
import { moveDownTarget } from './card-rules'
import './task-card.css'

export const stackTaskType = 'vestrand-stack-task'

const stop = (event: SyntheticEvent) => event.stopPropagation()

/** A button about to be disabled by its own move hands the focus to the row's other arrow, which the page would take otherwise. */
function keepFocusInRow(pressed: HTMLElement, other: 'up' | 'down') {
  pressed.closest('li')?.querySelector<HTMLElement>(`[data-move="${other}"]`)?.focus()
}

/** One undoable change: the card goes right before the target, or last without one. */
function move(cardId: string, targetId: string | null) {
  appStore.getState().reorderStack(cardId, targetId)
}

/** The stack's cards in order, reordered by dragging a row or with its arrow buttons. */
export function StackOrderMenu({ task }: { task: Task }) {
  const project = appStore((state) => state.currentProject())
  const stack = useMemo(() => (project ? stackMembers(project, task) : []), [project, task])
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
    if (id) move(id, targetId)
  }

  return (
    <Popover>
      <WithTooltip label="Træk kortenes rækkefølge">
        <PopoverTrigger asChild>
          <button type="button" className="nodrag stack-order-trigger" aria-label="Rækkefølge i kortstak" onClick={stop}>
            <ListOrdered size={15} />
          </button>
        </PopoverTrigger>
      </WithTooltip>
      <PopoverContent className="stack-order-menu" align="end" onClick={stop} onDoubleClick={stop}>
        <strong>Rækkefølge i stakken</strong>
        <small>Træk et kort op eller ned.</small>
        <ul aria-label="Kort i stakken">
          {stack.map((card, index) => (
            <li
              key={card.id}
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
                  move(card.id, stack[index - 1].id)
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
                  move(card.id, moveDownTarget(stack, index))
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
