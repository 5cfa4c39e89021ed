import { useState, type FormEvent } from 'react'
import { Trash2 } from 'lucide-react'
import { Button } from '../kit/button'
import { AccentColorSelector } from '../kit/color-selector'
import { DatePicker } from '../kit/date-picker'
import { DialogShell } from '../kit/dialog'
import { Input } from '../kit/input'
import { Field } from '../kit/label'
import { Switch } from '../kit/switch'
import { Textarea } from '../kit/textarea'
import { createPhase } from '../model/factories'
import { maxLaneHeight, minLaneHeight } from '../model/limits'
import type { Phase, Project } from '../model/schema'
import { appStore, errorText } from '../state/store'
import { phaseHeightValue } from './phase-rules'

export interface PhaseDialogProps {
  open: boolean
  onClose: () => void
  project: Project
  phase?: Phase
}

/** Creates a phase, or edits, duplicates or deletes `phase`; the form record reaches the project only through a button. */
export function PhaseDialog({ open, onClose, project, phase }: PhaseDialogProps) {
  const [form, setForm] = useState<Phase>(() => (phase ? structuredClone(phase) : createPhase()))
  const [asking, setAsking] = useState(false)
  const editing = phase !== undefined
  const update = (patch: Partial<Phase>) => setForm((current) => ({ ...current, ...patch }))
  const store = () => appStore.getState()

  const save = (event: FormEvent) => {
    event.preventDefault()
    if (form.name.trim() === '') return
    store().savePhase(form, !editing)
    onClose()
  }

  const remove = () => {
    try {
      store().deletePhase(form.id)
      onClose()
    } catch (failure) {
      store().notify(errorText(failure), true)
    }
  }

  const taskCount = phase ? project.tasks.filter((task) => task.phaseId === phase.id).length : 0

  return (
    <DialogShell open={open} onClose={onClose} title={editing ? 'Redigér fase' : 'Ny fase'} description="Faser giver plads til hver del af processen.">
      <form className="dialog-form" onSubmit={save}>
        <Field label="Navn">
          <Input required value={form.name} onChange={(event) => update({ name: event.target.value })} />
        </Field>
        <Field label="Beskrivelse">
          <Textarea value={form.description} onChange={(event) => update({ description: event.target.value })} />
        </Field>
        <div className="detail-fields">
          <Field label="Farve" group>
            <AccentColorSelector value={form.color} onChange={(color) => update({ color })} />
          </Field>
          <Field label="Højde på board · px">
            <HeightInput height={form.height} onHeight={(height) => update({ height })} />
          </Field>
          <Field label="Startdato · valgfri">
            <DatePicker value={form.start ?? ''} onChange={(start) => update({ start })} />
          </Field>
          <Field label="Slutdato · valgfri">
            <DatePicker value={form.end ?? ''} onChange={(end) => update({ end })} />
          </Field>
        </div>
        <label className="switch-row">
          Lås fase og opgaveplaceringer
          <Switch checked={form.locked} onCheckedChange={(locked) => update({ locked })} />
        </label>
        <div className="dialog-actions">
          {editing && (
            <>
              <Button type="button" variant="destructive" onClick={() => setAsking(true)}>
                <Trash2 />
                Slet
              </Button>
              <Button
                type="button"
                variant="outline"
                onClick={() => {
                  store().duplicatePhase(form)
                  onClose()
                }}
              >
                Duplikér
              </Button>
            </>
          )}
          <Button type="submit">Gem fase</Button>
        </div>
      </form>
      {asking && (
        <div className="confirm-inline">
          <p>Slet fasen og dens {taskCount} opgaver?</p>
          <Button type="button" variant="destructive" onClick={remove}>
            Slet fase og opgaver
          </Button>
        </div>
      )}
    </DialogShell>
  )
}

/**
 * The height as typed while the field has focus, so ordinary typing passes through values under the limit;
 * the form record takes the clamped height on every keystroke, and the field shows it once left.
 */
function HeightInput({ height, onHeight }: { height: number; onHeight: (height: number) => void }) {
  const [typed, setTyped] = useState<string | null>(null)
  return (
    <Input
      type="number"
      min={minLaneHeight}
      max={maxLaneHeight}
      value={typed ?? height}
      onChange={(event) => {
        const text = event.target.value
        // Above the limit the clamped value shows at once.
        setTyped(Number(text) > maxLaneHeight ? null : text)
        onHeight(phaseHeightValue(text))
      }}
      onBlur={() => setTyped(null)}
    />
  )
}
