import { useState, type FormEvent } from 'react'
import { Plus } from 'lucide-react'
import { Button } from '../kit/button'
import { ProjectColorSelector } from '../kit/color-selector'
import { DatePicker } from '../kit/date-picker'
import { DialogShell } from '../kit/dialog'
import { Input } from '../kit/input'
import { Field } from '../kit/label'
import { OptionSelect } from '../kit/select'
import { Switch } from '../kit/switch'
import { BloomReveal } from '../kit/text-effects'
import { Textarea } from '../kit/textarea'
import { addDays, today, type DateString } from '../model/dates'
import { createProject, type ProjectTemplate } from '../model/factories'
import type { ColorKey, Project } from '../model/schema'
import { appStore, errorText } from '../state/store'
import { computePeriod, countValue, maxCount, projectFormError, type PeriodMode } from './project-period'
import './dialogs.css'

const templateOptions: readonly (readonly [ProjectTemplate, string])[] = [
  ['empty', 'Tomt projekt'],
  ['school', 'Skoleprojekt'],
  ['construction', 'Byggeprojekt'],
  ['software', 'Softwareudvikling'],
  ['personal', 'Personligt projekt'],
]

const modeOptions: readonly (readonly [PeriodMode, string])[] = [
  ['end', 'Slutdato'],
  ['days', 'Antal dage'],
  ['weeks', 'Antal uger'],
]

const defaultWorkweek = [1, 2, 3, 4, 5]

export interface ProjectDialogProps {
  open: boolean
  onClose: () => void
  project?: Project
  template?: ProjectTemplate
}

/** Creates a project, or edits the name, description, colour and period of `project`; nothing is stored before a valid submit. */
export function ProjectDialog({ open, onClose, project, template: initialTemplate = 'empty' }: ProjectDialogProps) {
  const workweek = appStore((state) => state.workspace?.settings.workweek) ?? defaultWorkweek
  // The form starts from the stored values at mount and is never reset while the dialog lives.
  const [name, setName] = useState(project?.name ?? '')
  const [description, setDescription] = useState(project?.description ?? '')
  const [start, setStart] = useState<DateString>(() => project?.start ?? today())
  const [endDate, setEndDate] = useState<DateString>(() => project?.end ?? addDays(today(), 27))
  const [mode, setMode] = useState<PeriodMode>('end')
  const [count, setCount] = useState(4)
  const [workdaysOnly, setWorkdaysOnly] = useState(false)
  const [template, setTemplate] = useState<ProjectTemplate>(initialTemplate)
  const [colorKey, setColorKey] = useState<ColorKey | null>(project?.colorKey ?? null)
  const [error, setError] = useState('')
  const [original] = useState(project)

  const period = computePeriod({ start, mode, count, endDate, workdaysOnly }, workweek)
  const editing = original !== undefined

  const submit = (event: FormEvent) => {
    event.preventDefault()
    const refusal = projectFormError(name, start, period, original)
    if (refusal) {
      setError(refusal)
      return
    }
    try {
      const store = appStore.getState()
      if (original) {
        store.editProjectDetails(original.id, { name: name.trim(), description, start, end: period.end, colorKey })
      } else {
        const created = createProject(name.trim(), start, period.end, template)
        created.description = description
        created.colorKey = colorKey
        // A refused project is not there to open; the store's toast has said why.
        if (store.createProject(created) === 'applied') store.openProject(created.id)
      }
      onClose()
    } catch (failure) {
      setError(errorText(failure))
    }
  }

  return (
    <DialogShell
      open={open}
      onClose={onClose}
      title={editing ? 'Projektindstillinger' : 'Et nyt projekt'}
      description="Start med en retning. Resten kan ændres undervejs."
      className={editing ? 'project-dialog' : 'project-dialog bloom-project-dialog'}
    >
      <form className="dialog-form" onSubmit={submit}>
        <BloomReveal>
          <Field label="Projektnavn">
            <Input required maxLength={500} placeholder="Hvad vil du skabe?" value={name} onChange={(event) => setName(event.target.value)} />
          </Field>
          <Field label="Beskrivelse">
            <Textarea placeholder="Et par ord om projektet…" value={description} onChange={(event) => setDescription(event.target.value)} />
          </Field>
          <Field label="Projektfarve · valgfri" group>
            <ProjectColorSelector value={colorKey} onChange={setColorKey} />
          </Field>
          {!editing && (
            <Field label="Startstruktur">
              <OptionSelect label="Skabelon" value={template} options={templateOptions} onChange={(next) => setTemplate(next as ProjectTemplate)} />
            </Field>
          )}
          <div className="detail-fields">
            <Field label="Startdato">
              <DatePicker value={start} onChange={setStart} />
            </Field>
            <Field label="Planlæg efter">
              <OptionSelect label="Projektperiode" value={mode} options={modeOptions} onChange={(next) => setMode(next as PeriodMode)} />
            </Field>
            {mode === 'end' ? (
              <Field label="Slutdato">
                <DatePicker value={endDate} onChange={setEndDate} />
              </Field>
            ) : (
              <Field label={mode === 'days' ? 'Dage' : 'Uger'}>
                <Input type="number" min={1} max={maxCount} value={count} onChange={(event) => setCount(countValue(event.target.value))} />
              </Field>
            )}
            {mode !== 'end' && (
              <label className="switch-row">
                Kun arbejdsdage
                <Switch checked={workdaysOnly} onCheckedChange={setWorkdaysOnly} />
              </label>
            )}
          </div>
          <div className="period-summary">
            <span>{period.calendarDays} kalenderdage</span>
            <span>{period.workingDays} arbejdsdage</span>
            <b>Deadline {period.end}</b>
          </div>
          {error !== '' && (
            <p className="form-error" role="alert">
              {error}
            </p>
          )}
          <div className="dialog-actions">
            <Button type="button" variant="ghost" onClick={onClose}>
              Annullér
            </Button>
            <Button type="submit">
              {editing ? 'Gem ændringer' : 'Opret projekt'}
              <Plus />
            </Button>
          </div>
        </BloomReveal>
      </form>
    </DialogShell>
  )
}
