import { memo, useCallback, useEffect, useLayoutEffect, useRef, useState, type ComponentProps, type Dispatch, type FormEvent, type SetStateAction } from 'react'
import { useStore } from 'zustand'
import { useShallow } from 'zustand/react/shallow'
import { createStore, type StoreApi } from 'zustand/vanilla'
import { CircleAlert, ExternalLink, Link2, Plus, Trash2, X } from 'lucide-react'
import { Button } from '../kit/button'
import { Checkbox } from '../kit/checkbox'
import { ProjectColorSelector } from '../kit/color-selector'
import { CommitInput, PendingCommits, PendingCommitsScope } from '../kit/commit-input'
import { DatePicker } from '../kit/date-picker'
import { Input } from '../kit/input'
import { Field } from '../kit/label'
import { PrioritySelect } from '../kit/priority'
import { OptionSelect, type OptionPair } from '../kit/select'
import { Sheet, SheetClose, SheetContent, SheetDescription, SheetHeader, SheetTitle } from '../kit/sheet'
import { Switch } from '../kit/switch'
import { Textarea } from '../kit/textarea'
import { dataColor } from '../model/colors'
import { formatTimestamp } from '../model/dates'
import { newId } from '../model/ids'
import { statusLabels, type ChecklistItem, type Project, type Task, type TaskStatus } from '../model/schema'
import { appStore, saveFailedLabel, savingLostLabel, type TaskPatch } from '../state/store'
import type { AppState } from '../state/store-types'
import { hoursValue, isWebLink, parseTags, sameTags, shownSaveFailure, tagsText, taskPanelOpen } from './task-panel-rules'
import './task-panel.css'

export const linkRefusedMessage = 'Brug en URL med https:// eller http://'

const statusOptions = (Object.keys(statusLabels) as TaskStatus[]).map((status) => [status, statusLabels[status]] as const)

const store = () => appStore.getState()

/** The entries that outlive a switch to another task of the same project. */
interface Entries {
  checklist: string
  link: string
  prerequisite: string
}

type SetEntries = Dispatch<SetStateAction<Entries>>

/** An input on one of the panel's entries. */
function EntryInput({ name, entries, setEntries, ...props }: { name: keyof Entries; entries: Entries; setEntries: SetEntries; placeholder: string; 'aria-label': string }) {
  return (
    <Input
      {...props}
      value={entries[name]}
      onChange={(event) => {
        const text = event.target.value
        setEntries((current) => ({ ...current, [name]: text }))
      }}
    />
  )
}

// The project as the store holds it now; the one handed over while the store has none (as it is being removed).
const currentOf = (state: AppState, given: Project) => state.workspace?.projects.find((candidate) => candidate.id === given.id) ?? given

/**
 * The side panel of the task named by the store's `taskId`; it edits the task in place, one undo step per edit.
 * The sheet around it follows only which task is open and its title, so a keystroke re-renders the field typed in.
 */
export interface TaskPanelProps {
  project: Project
  /** Explains that nothing can be stored any more and how to keep the work. */
  onSavingLost: () => void
}

export const TaskPanel = memo(function TaskPanel({ project: given, onSavingLost }: TaskPanelProps) {
  const taskId = appStore((state) => state.taskId)
  // The same list while no task is added or removed.
  const ids = appStore(useShallow((state) => currentOf(state, given).tasks.map((task) => task.id)))
  const title = appStore((state) => (taskId === null ? undefined : currentOf(state, given).tasks.find((task) => task.id === taskId)?.title))
  const open = appStore(taskPanelOpen) && taskId !== null
  // The last task shown stays drawn while the panel closes.
  const [shown, setShown] = useState(open ? { id: taskId, title } : null)
  if (open && (shown?.id !== taskId || shown.title !== title)) setShown({ id: taskId, title })
  // A task opened in the same change that added it is new: its panel starts in the title, ready to be typed over.
  const [idsBefore, setIdsBefore] = useState(ids)
  const [fresh, setFresh] = useState<string | null>(null)
  if (idsBefore !== ids) {
    setIdsBefore(ids)
    if (open && !idsBefore.includes(taskId)) setFresh(taskId)
  }
  if (fresh !== null && fresh !== taskId) setFresh(null)
  // Held here, outside the sheet, so what they hold outlives a closing; typed into, they redraw only their own fields.
  const [entries] = useState(() => createStore<Entries>(() => ({ checklist: '', link: '', prerequisite: '' })))
  // A title typed and left by Escape is stored when the close is asked for, not when the closing panel goes.
  const [pending] = useState(() => new PendingCommits())
  useEffect(
    () =>
      appStore.subscribe((state, previous) => {
        if (previous.taskId !== null && state.taskId !== previous.taskId) pending.flush()
      }),
    [pending],
  )
  if (!shown) return null
  return (
    <Sheet
      open={open}
      modal={false}
      onOpenChange={(open) => {
        if (!open) store().openTask(null)
      }}
    >
      <SheetContent
        className="task-sheet"
        // Space types and toggles in here; the board behind must not take it for panning.
        data-keeps-space
        side="right"
        // Another task opened while the panel is open: closing goes back to where that one was opened.
        subject={shown.id}
        // The view behind stays usable: a press or focus outside neither closes the panel nor is blocked.
        onInteractOutside={(event) => event.preventDefault()}
        onPointerDownOutside={(event) => event.preventDefault()}
        // The task's first control, not a failed save's button in the header: Space there would retry instead of ticking.
        onOpenAutoFocus={(event) => {
          const done = (event.currentTarget as Element).querySelector<HTMLElement>('.detail-heading [role=checkbox]')
          if (!done) return
          event.preventDefault()
          done.focus({ preventScroll: true })
        }}
        showCloseButton={false}
      >
        {/* Scrolls inside the rounded panel, not as it: a rounded scroller costs a whole software composite per frame. */}
        <div className="task-sheet-scroll">
          <SheetHeader>
            <SheetDescription>
              OPGAVEDETALJER · <SaveState onSavingLost={onSavingLost} />
            </SheetDescription>
            <SheetTitle className="sr-only">{shown.title}</SheetTitle>
          </SheetHeader>
          <PendingCommitsScope.Provider value={pending}>
            <PanelContent given={given} taskId={shown.id} fresh={shown.id === fresh} entriesStore={entries} />
          </PendingCommitsScope.Provider>
          <SheetClose />
        </div>
      </SheetContent>
    </Sheet>
  )
})

/**
 * Says that edits are saved as made, or, while saving fails, says so as the top bar does and tries again when pressed;
 * once nothing can be stored, a press explains instead.
 */
function SaveState({ onSavingLost }: { onSavingLost: () => void }) {
  const failure = appStore(shownSaveFailure)
  const lost = appStore((state) => state.storageLost)
  return failure === null ? 'GEMMES AUTOMATISK' : <SaveFailure error={failure} lost={lost} onSavingLost={onSavingLost} />
}

function SaveFailure({ error, lost, onSavingLost }: { error: string; lost: boolean; onSavingLost: () => void }) {
  const button = useRef<HTMLButtonElement>(null)
  // Pressed and then mended, the button goes: the focus stays in the panel rather than falling to the board's keys.
  useLayoutEffect(() => {
    const own = button.current
    return () => {
      if (own && own === own.ownerDocument.activeElement) own.closest<HTMLElement>('[role=dialog]')?.focus({ preventScroll: true })
    }
  }, [])
  return (
    <button ref={button} type="button" className="save-failure" title={error} onClick={lost ? onSavingLost : () => void store().retrySave()}>
      <CircleAlert size={12} aria-hidden />
      {lost ? savingLostLabel : saveFailedLabel}
    </button>
  )
}

interface ContentProps {
  given: Project
  taskId: string
  fresh: boolean
  entriesStore: StoreApi<Entries>
}

/** The open task's fields, drawn from the store; the entries typed below them outlive a switch to another task. */
const PanelContent = memo(function PanelContent({ given, taskId, fresh, entriesStore }: ContentProps) {
  const project = appStore((state) => currentOf(state, given))
  const task = project.tasks.find((candidate) => candidate.id === taskId)
  // A task deleted while shown stays drawn while the panel closes.
  const [last, setLast] = useState(task)
  if (task && task !== last) setLast(task)
  const entries = useStore(entriesStore)
  const setEntries: SetEntries = entriesStore.setState
  const prerequisites = usePrerequisiteOptions(project.tasks)
  const shown = task ?? last
  if (!shown) return null
  return (
    <TaskPanelBody
      key={shown.id}
      project={project}
      task={shown}
      entries={entries}
      setEntries={setEntries}
      prerequisites={prerequisites}
      fresh={fresh}
    />
  )
})

interface BodyProps {
  project: Project
  task: Task
  entries: Entries
  setEntries: SetEntries
  prerequisites: readonly TaskOption[]
  fresh: boolean
}

type Edit = (patch: TaskPatch) => void

function TaskPanelBody({ project, task, entries, setEntries, prerequisites, fresh }: BodyProps) {
  const id = task.id
  const body = useRef<HTMLDivElement>(null)
  useEffect(() => {
    if (!fresh) return
    // After the panel's own opening, which notes where the focus came from so that closing can give it back.
    queueMicrotask(() => {
      const title = body.current?.querySelector<HTMLInputElement>('input.detail-title')
      title?.focus({ preventScroll: true })
      title?.select()
    })
  }, [fresh])
  // Stable for the life of the body (it is keyed by the task), so the sections below redraw only when their own data changes.
  const edit = useCallback<Edit>((patch) => store().editTask(id, patch), [id])
  const onTags = useCallback((tags: string[]) => edit({ tags }), [edit])
  const onLinks = useCallback((links: string[]) => edit({ links }), [edit])

  return (
    <div className="task-panel-body" ref={body}>
      <Heading id={id} done={task.status === 'completed'} title={task.title} edit={edit} />

      <TaskFields
        phases={project.phases}
        status={task.status}
        priority={task.priority}
        phaseId={task.phaseId}
        colorMode={task.colorMode}
        color={task.color}
        start={task.start}
        deadline={task.deadline}
        edit={edit}
      />

      <Hours estimate={task.estimate} actual={task.actual} edit={edit} />

      <TextField label="Beskrivelse" placeholder="Hvad skal der ske?" field="description" value={task.description} edit={edit} />

      <Checklist id={id} items={task.checklist} entries={entries} setEntries={setEntries} />

      <Dependencies dependencies={project.dependencies} id={id} choice={entries.prerequisite} setEntries={setEntries} options={prerequisites} />

      <Field label="Tags">
        <TagsInput tags={task.tags} onTags={onTags} />
      </Field>

      <Links links={task.links} entries={entries} setEntries={setEntries} onLinks={onLinks} />

      <TextField label="Noter" placeholder="Dine tanker og kommentarer…" field="notes" value={task.notes} edit={edit} />

      <Footer id={id} locked={task.locked} created={task.created} completedAt={task.completedAt} edit={edit} />
    </div>
  )
}

const Heading = memo(function Heading({ id, done, title, edit }: { id: string; done: boolean; title: string; edit: Edit }) {
  return (
    <div className="detail-heading">
      <Checkbox checked={done} aria-label="Afslut opgave" onCheckedChange={() => store().toggleTask(id)} />
      <CommitInput className="detail-title" label="Opgavens titel" value={title} onCommit={(title) => edit({ title })} />
    </div>
  )
})

const Hours = memo(function Hours({ estimate, actual, edit }: { estimate: number; actual: number; edit: Edit }) {
  return (
    <div className="detail-fields">
      <Field label="Planlagte timer (valgfrit)">
        <HoursInput
          step={0.5}
          aria-label="Planlagte timer"
          placeholder="Ingen timer"
          value={estimate === 0 ? '' : estimate}
          onHours={(estimate) => edit({ estimate })}
        />
      </Field>
      <Field label="Brugt · timer">
        <HoursInput value={actual} onHours={(actual) => edit({ actual })} />
      </Field>
    </div>
  )
})

interface HoursInputProps extends Omit<ComponentProps<'input'>, 'value' | 'onChange' | 'type' | 'min'> {
  value: number | ''
  onHours: (hours: number) => void
}

/**
 * An hour field that sends every change and shows what is typed while it has the focus: a cleared field is not refilled
 * with 0 under the caret, and a text that is no number yet (a lone "-") sends nothing. The field reads only a decimal
 * point, so a typed comma becomes one.
 */
function HoursInput({ value, onHours, ...props }: HoursInputProps) {
  // What the field holds while focused; an unreadable text reads as "", which leaves the typed characters in place.
  const [typed, setTyped] = useState<string | null>(null)
  return (
    <Input
      {...props}
      type="number"
      min={0}
      value={typed ?? value}
      onKeyDown={(event) => {
        if (event.key !== ',' || event.ctrlKey || event.metaKey || event.altKey) return
        event.preventDefault()
        // A number field offers no caret to write at; the editing command types at it as a key would.
        document.execCommand('insertText', false, '.')
      }}
      onChange={(event) => {
        setTyped(event.target.value)
        if (!event.target.validity.badInput) onHours(hoursValue(event.target.value))
      }}
      onBlur={() => setTyped(null)}
    />
  )
}

interface TextFieldProps {
  label: string
  placeholder: string
  field: 'description' | 'notes'
  value: string
  edit: Edit
}

/** A free-text field: a key typed in it re-renders it alone. */
const TextField = memo(function TextField({ label, placeholder, field, value, edit }: TextFieldProps) {
  return (
    <Field label={label}>
      <Textarea placeholder={placeholder} value={value} onChange={(event) => edit({ [field]: event.target.value })} />
    </Field>
  )
})

interface FooterProps {
  id: string
  locked: boolean
  created: string
  completedAt: Task['completedAt']
  edit: Edit
}

const Footer = memo(function Footer({ id, locked, created, completedAt, edit }: FooterProps) {
  return (
    <>
      <label className="switch-row">
        Lås position
        <Switch checked={locked} onCheckedChange={(locked) => edit({ locked })} />
      </label>

      <div className="task-timestamps">
        Oprettet {formatTimestamp(created)}
        {completedAt && (
          <>
            <br />
            Afsluttet {formatTimestamp(completedAt)}
          </>
        )}
      </div>

      <Button
        variant="destructive"
        onClick={() => {
          store().select([id])
          store().deleteTasks()
        }}
      >
        <Trash2 />
        Slet opgave
      </Button>
    </>
  )
})

interface TaskFieldsProps extends Pick<Task, 'status' | 'priority' | 'phaseId' | 'colorMode' | 'color' | 'start' | 'deadline'> {
  phases: Project['phases']
  edit: (patch: TaskPatch) => void
}

/** Status, priority, phase, colour and dates: their selects and date pickers are the panel's costliest controls. */
const TaskFields = memo(function TaskFields({ phases, status, priority, phaseId, colorMode, color, start, deadline, edit }: TaskFieldsProps) {
  const phase = phases.find((candidate) => candidate.id === phaseId)
  const inherited = colorMode === 'phase'
  return (
    <div className="detail-fields">
      <Field label="Status">
        <OptionSelect label="Status" value={status} options={statusOptions} onChange={(status) => edit({ status: status as TaskStatus })} />
      </Field>
      <Field label="Prioritet">
        <PrioritySelect value={priority} onChange={(priority) => edit({ priority })} />
      </Field>
      <Field label="Fase">
        <OptionSelect
          label="Fase"
          value={phaseId}
          options={phases.map((candidate) => [candidate.id, candidate.name] as const)}
          onChange={(phaseId) => edit({ phaseId })}
        />
      </Field>
      <Field label="Farve" group>
        <button
          type="button"
          className={inherited ? 'inherit-color is-inherited' : 'inherit-color'}
          aria-pressed={inherited}
          onClick={() => edit({ colorMode: 'phase' })}
        >
          <span className="phase-color-chip" style={{ backgroundColor: dataColor(phase?.color) }} />
          <span>
            {inherited ? 'Arver' : 'Arv'} fasens farve · {phase?.name ?? ''}
          </span>
        </button>
        <ProjectColorSelector
          label="Farve"
          allowNone={false}
          value={inherited ? null : color}
          onChange={(color) => {
            if (color) edit({ color, colorMode: 'custom' })
          }}
        />
      </Field>
      <Field label="Startdato">
        <DatePicker label="Opgavens startdato" value={start} onChange={(start) => edit({ start })} />
      </Field>
      <Field label="Deadline">
        <DatePicker label="Opgavens deadline" value={deadline} onChange={(deadline) => edit({ deadline })} />
      </Field>
    </div>
  )
})


/**
 * Hands the focus to the section's entry when the pressed control goes away with its row or is disabled by its own
 * action, so a keyboard user stays in the section instead of being sent back to the top of the page.
 */
function focusEntry(from: HTMLElement): void {
  from.closest('.panel-section')?.querySelector<HTMLElement>('.quick-row input, .quick-row [role="combobox"]')?.focus()
}

const Checklist = memo(function Checklist({ id, items, entries, setEntries }: { id: string; items: ChecklistItem[]; entries: Entries; setEntries: SetEntries }) {
  const send = (checklist: ChecklistItem[]) => store().editTask(id, { checklist })
  const add = (event: FormEvent) => {
    event.preventDefault()
    const title = entries.checklist.trim()
    if (title === '') return
    send([...items, { id: newId(), title, done: false }])
    setEntries((current) => ({ ...current, checklist: '' }))
  }
  return (
    <div className="panel-section">
      <h3>
        Checkliste <span>{items.filter((item) => item.done).length}/{items.length}</span>
      </h3>
      {items.map((item) => (
        <div className="check-row" key={item.id}>
          <Checkbox
            checked={item.done}
            aria-label={item.title}
            onCheckedChange={(done) => send(items.map((other) => (other.id === item.id ? { ...other, done: done === true } : other)))}
          />
          <CommitInput
            label="Delopgave"
            value={item.title}
            onCommit={(title) => send(items.map((other) => (other.id === item.id ? { ...other, title } : other)))}
          />
          <button
            type="button"
            aria-label="Slet delopgave"
            onClick={(event) => {
              send(items.filter((other) => other.id !== item.id))
              focusEntry(event.currentTarget)
            }}
          >
            <X size={13} />
          </button>
        </div>
      ))}
      <form className="quick-row" onSubmit={add}>
        <Plus size={14} />
        <EntryInput name="checklist" entries={entries} setEntries={setEntries} placeholder="Tilføj delopgave · Enter" aria-label="Ny delopgave" />
      </form>
    </div>
  )
})

type TaskOption = readonly [id: string, title: string]

/**
 * Every task as a prerequisite choice, the same list while no id or title changes: a closed select still
 * renders all its options, and the panel redraws on every keystroke in its text fields.
 */
function usePrerequisiteOptions(tasks: readonly Task[]): readonly TaskOption[] {
  const kept = useRef<readonly TaskOption[]>([])
  const list = kept.current
  const same = list.length === tasks.length && tasks.every((task, index) => list[index][0] === task.id && list[index][1] === task.title)
  if (!same) kept.current = tasks.map((task) => [task.id, task.title] as const)
  return kept.current
}

interface DependenciesProps {
  dependencies: Project['dependencies']
  id: string
  choice: string
  setEntries: SetEntries
  options: readonly TaskOption[]
}

const Dependencies = memo(function Dependencies({ dependencies, id, choice, setEntries, options }: DependenciesProps) {
  const rows = dependencies.filter((dependency) => dependency.source === id || dependency.target === id)
  const titleOf = (taskId: string) => options.find((option) => option[0] === taskId)?.[1] ?? ''
  const choose = (prerequisite: string) => setEntries((current) => ({ ...current, prerequisite }))
  return (
    <div className="panel-section">
      <h3>
        Forbindelser <Link2 size={14} />
      </h3>
      {rows.map((dependency) => {
        const waiting = dependency.target === id
        const other = waiting ? dependency.source : dependency.target
        return (
          <div className="dependency-row" key={dependency.id}>
            <button type="button" onClick={() => store().openTask(other)}>
              {waiting ? 'Afventer' : 'Forbundet til'} <b>{titleOf(other)}</b>
            </button>
            <button
              type="button"
              aria-label="Slet forbindelse"
              onClick={(event) => {
                store().removeDependency(dependency.id)
                focusEntry(event.currentTarget)
              }}
            >
              <X size={13} />
            </button>
          </div>
        )
      })}
      <div className="quick-row">
        <PrerequisiteSelect id={id} choice={choice} options={options} setEntries={setEntries} />
        <Button
          variant="ghost"
          size="icon"
          aria-label="Tilføj forudsætning"
          disabled={choice === ''}
          onClick={(event) => {
            store().connect(choice, id)
            choose('')
            focusEntry(event.currentTarget)
          }}
        >
          <Plus />
        </Button>
      </div>
    </div>
  )
})

const PrerequisiteSelect = memo(function PrerequisiteSelect({
  id,
  choice,
  options,
  setEntries,
}: {
  id: string
  choice: string
  options: readonly TaskOption[]
  setEntries: SetEntries
}) {
  const pairs: OptionPair[] = [['', 'Vælg forudsætning'], ...options.filter((option) => option[0] !== id)]
  return (
    <OptionSelect
      label="Afhænger af"
      value={choice}
      options={pairs}
      onChange={(prerequisite) => setEntries((current) => ({ ...current, prerequisite }))}
    />
  )
})

/**
 * The tags as typed while the field has focus (so a comma typed at the end stays), the stored list
 * joined otherwise, and at once whenever the stored list no longer matches the typed text.
 */
const TagsInput = memo(function TagsInput({ tags, onTags }: { tags: string[]; onTags: (tags: string[]) => void }) {
  const [typed, setTyped] = useState<string | null>(null)
  if (typed !== null && !sameTags(parseTags(typed), tags)) setTyped(null)
  return (
    <Input
      aria-label="Tags"
      placeholder="Adskil med komma"
      value={typed ?? tagsText(tags)}
      onChange={(event) => {
        const text = event.target.value
        const parsed = parseTags(text)
        setTyped(text)
        onTags(parsed)
      }}
      onBlur={() => setTyped(null)}
    />
  )
})

interface LinksProps {
  links: string[]
  entries: Entries
  setEntries: SetEntries
  onLinks: (links: string[]) => void
}

const Links = memo(function Links({ links, entries, setEntries, onLinks }: LinksProps) {
  const add = (event: FormEvent) => {
    event.preventDefault()
    const entry = entries.link
    if (!isWebLink(entry)) {
      store().notify(linkRefusedMessage)
      return
    }
    onLinks([...links, entry])
    setEntries((current) => ({ ...current, link: '' }))
  }
  return (
    <div className="panel-section">
      <h3>Links</h3>
      {links.map((link, index) => (
        <div className="link-row" key={index}>
          {isWebLink(link) ? (
            <a href={link} target="_blank" rel="noreferrer">
              <ExternalLink size={12} />
              {link}
            </a>
          ) : (
            <span>{link}</span>
          )}
          <button
            type="button"
            aria-label="Fjern link"
            onClick={(event) => {
              onLinks(links.filter((_, at) => at !== index))
              focusEntry(event.currentTarget)
            }}
          >
            <X size={12} />
          </button>
        </div>
      ))}
      <form className="quick-row" onSubmit={add}>
        <EntryInput name="link" entries={entries} setEntries={setEntries} placeholder="https://…" aria-label="Nyt link" />
        <Button type="submit" variant="ghost" size="icon" aria-label="Tilføj link">
          <Plus />
        </Button>
      </form>
    </div>
  )
})
