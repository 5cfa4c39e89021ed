import { useLayoutEffect, useRef, useState, type FormEvent, type RefObject } from 'react'
import { GripVertical, LockKeyhole, LockKeyholeOpen, Plus, Trash2 } from 'lucide-react'
import { Button } from '../kit/button'
import { Checkbox } from '../kit/checkbox'
import { AccentColorSelector } from '../kit/color-selector'
import { CommitInput } from '../kit/commit-input'
import { DatePicker } from '../kit/date-picker'
import { DialogShell } from '../kit/dialog'
import { Input } from '../kit/input'
import { Field } from '../kit/label'
import { OptionSelect } from '../kit/select'
import { Textarea } from '../kit/textarea'
import { WithTooltip } from '../kit/tooltip'
import type { DateString } from '../model/dates'
import { newId } from '../model/ids'
import { milestoneTypeLabels, type Milestone, type MilestoneType, type Project } from '../model/schema'
import { appStore } from '../state/store'
import { milestoneDragType, milestoneIcon, newMilestoneColor } from './milestone-rules'
import './dialogs.css'

const typeOptions: readonly (readonly [string, string])[] = [
  ['', 'Ingen type'],
  ...(Object.keys(milestoneTypeLabels) as MilestoneType[]).map((type) => [type, milestoneTypeLabels[type]] as const),
]

const store = () => appStore.getState()

// The first control is an order handle, whose tooltip would open on focus and take the first Escape.
function focusDialog(event: Event) {
  event.preventDefault()
  if (event.target instanceof HTMLElement) event.target.focus()
}

export interface MilestonesDialogProps {
  open: boolean
  onClose: () => void
  project: Project
}

/** Lists, orders, names, types, dates, locks, deletes and adds the open project's milestones; every control writes at once. */
export function MilestonesDialog({ open, onClose, project }: MilestonesDialogProps) {
  // A handle moved by the keyboard is put elsewhere in the page and loses focus; it gets it back after the move.
  const refocus = useRef<string | null>(null)
  const list = useRef<HTMLDivElement>(null)
  useLayoutEffect(() => {
    const id = refocus.current
    if (id === null) return
    refocus.current = null
    list.current?.querySelector<HTMLElement>(`[data-milestone-id="${CSS.escape(id)}"] .milestone-order`)?.focus()
  })

  const move = (id: string, index: number) => store().reorderMilestones(id, index)
  // A deleted row's button goes with it: the focus goes on to the new milestone's name, as in the task panel's lists.
  const addName = useRef<HTMLInputElement>(null)

  return (
    <DialogShell
      open={open}
      onClose={onClose}
      className="milestone-dialog"
      title="Milepæle"
      description="Træk for at ændre rækkefølge. Lås en dato, når den skal ligge fast."
      onOpenAutoFocus={focusDialog}
    >
      <div className="milestone-list" ref={list}>
        {project.milestones.map((milestone, index) => (
          <MilestoneRow
            key={milestone.id}
            milestone={milestone}
            onDrop={(id) => move(id, index)}
            onDeleted={() => addName.current?.focus()}
            onStep={(step) => {
              refocus.current = milestone.id
              move(milestone.id, index + step)
            }}
          />
        ))}
      </div>
      <AddMilestone end={project.end} nameRef={addName} />
    </DialogShell>
  )
}

interface RowProps {
  milestone: Milestone
  onDrop: (id: string) => void
  onDeleted: () => void
  onStep: (step: -1 | 1) => void
}

function MilestoneRow({ milestone, onDrop, onStep, onDeleted }: RowProps) {
  const { id, name, locked } = milestone
  return (
    <div
      data-milestone-id={id}
      // Every drag is accepted and every drop handled here, so a dropped file never navigates the page.
      onDragOver={(event) => event.preventDefault()}
      onDrop={(event) => {
        event.preventDefault()
        const dragged = event.dataTransfer.getData(milestoneDragType)
        if (dragged) onDrop(dragged)
      }}
    >
      <WithTooltip label="Træk for at ændre rækkefølge, eller brug piletaster">
        <button
          type="button"
          className="milestone-order"
          draggable
          aria-label={`Flyt ${name}`}
          onDragStart={(event) => {
            event.dataTransfer.setData(milestoneDragType, id)
            event.dataTransfer.effectAllowed = 'move'
          }}
          onKeyDown={(event) => {
            if (event.key !== 'ArrowUp' && event.key !== 'ArrowDown') return
            event.preventDefault()
            onStep(event.key === 'ArrowUp' ? -1 : 1)
          }}
        >
          <GripVertical size={15} />
        </button>
      </WithTooltip>
      <span style={{ color: milestone.color }}>◆</span>
      <div className="milestone-name-and-type">
        <CommitInput label="Milepælsnavn" value={name} onCommit={(text) => store().patchMilestone(id, { name: text })} />
        <OptionSelect
          label={`Type for ${name}`}
          value={milestone.type ?? ''}
          options={typeOptions}
          onChange={(type) => store().patchMilestone(id, { type: type === '' ? null : (type as MilestoneType) })}
        />
      </div>
      <DatePicker
        label={`Dato for ${name}`}
        value={milestone.date}
        disabled={locked}
        onChange={(date) => store().moveMilestone(id, date)}
      />
      <WithTooltip label={locked ? 'Datoen er låst' : 'Lås datoen'}>
        <Button
          variant="ghost"
          size="icon"
          aria-label={`${locked ? 'Lås op' : 'Lås'} ${name}`}
          aria-pressed={locked}
          onClick={() => store().toggleMilestoneLock(id)}
        >
          {locked ? <LockKeyhole /> : <LockKeyholeOpen />}
        </Button>
      </WithTooltip>
      <Button
        variant="ghost"
        size="icon"
        aria-label={`Slet ${name}`}
        disabled={locked}
        onClick={() => {
          store().deleteMilestone(id)
          onDeleted()
        }}
      >
        <Trash2 />
      </Button>
    </div>
  )
}

/** The form for a new milestone; its date starts at the project's end as the dialog opens. */
function AddMilestone({ end, nameRef }: { end: DateString; nameRef: RefObject<HTMLInputElement | null> }) {
  const [name, setName] = useState('')
  const [type, setType] = useState('')
  const [description, setDescription] = useState('')
  const [date, setDate] = useState(end)
  const [color, setColor] = useState(newMilestoneColor)
  const [locked, setLocked] = useState(false)

  const add = (event: FormEvent) => {
    event.preventDefault()
    const trimmed = name.trim()
    if (trimmed === '') return
    const kind = type === '' ? null : (type as MilestoneType)
    store().addMilestone({ id: newId(), name: trimmed, date, color, description, icon: milestoneIcon(kind), type: kind, locked })
    // Cleared whether or not the store took it; type, date, colour and lock stay for the next one.
    setName('')
    setDescription('')
  }

  return (
    <form className="dialog-form" onSubmit={add}>
      <Field label="Navn">
        <Input ref={nameRef} required placeholder="Næste vigtige skridt" value={name} onChange={(event) => setName(event.target.value)} />
      </Field>
      <Field label="Type (valgfri)">
        <OptionSelect label="Milepælstype" value={type} options={typeOptions} onChange={setType} />
      </Field>
      <Field label="Beskrivelse">
        <Textarea value={description} onChange={(event) => setDescription(event.target.value)} />
      </Field>
      <div className="detail-fields">
        <Field label="Dato">
          <DatePicker value={date} onChange={setDate} />
        </Field>
        <Field label="Farve" group>
          <AccentColorSelector label="Milepælsfarve" value={color} onChange={setColor} />
        </Field>
      </div>
      <label className="milestone-lock-option">
        <Checkbox checked={locked} onCheckedChange={(checked) => setLocked(checked === true)} />
        Lås datoen
      </label>
      <Button type="submit">
        <Plus />
        Tilføj milepæl
      </Button>
    </form>
  )
}
