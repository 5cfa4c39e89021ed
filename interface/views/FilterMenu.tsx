import { useId, useRef, useState } from 'react'
import { SlidersHorizontal } from 'lucide-react'
import { useShallow } from 'zustand/react/shallow'
import { Button } from '../kit/button'
import { DatePicker } from '../kit/date-picker'
import { Input } from '../kit/input'
import { Field } from '../kit/label'
import { Popover, PopoverContent, PopoverTrigger } from '../kit/popover'
import { priorityLabels, priorityOrder } from '../kit/priority'
import { OptionSelect } from '../kit/select'
import { Switch } from '../kit/switch'
import type { TaskFilter } from '../model/rules'
import { statusLabels, type Project } from '../model/schema'
import { appStore } from '../state/store'
import { isFilterActive, presetFilter, presetNames, savePreset, tagOptions } from './filter-rules'
import './filter-menu.css'

const statusOptions = [['', 'Alle statusser'], ...Object.entries(statusLabels)] as const
const priorityOptions = [['', 'Alle prioriteter'], ...priorityOrder.map((priority) => [priority, priorityLabels[priority]] as const)] as const

function setField<Key extends keyof TaskFilter>(key: Key, value: TaskFilter[Key]) {
  appStore.getState().setFilter({ [key]: value })
}

function applyPreset(presets: Project['board']['presets'], name: string) {
  const filter = presetFilter(presets, name)
  if (filter) appStore.getState().setFilter(filter)
}

/** The tags as stored now: the project drawn behind the task panel does not follow tags typed there. */
function TagFilter({ value }: { value: string }) {
  const tags = appStore(useShallow((state) => tagOptions(state.currentProject()?.tasks ?? [])))
  return (
    <OptionSelect
      label="Filtrér tag"
      value={value}
      options={[['', 'Alle tags'], ...tags.map((tag) => [tag, tag] as const)]}
      onChange={(next) => setField('tag', next)}
    />
  )
}

/** Takes only the parts of the project it shows, so an edit of tasks leaves it as it is. */
export function FilterMenu({ board, phases }: Pick<Project, 'board' | 'phases'>) {
  const filter = appStore((state) => state.filter)
  const query = appStore((state) => state.query)
  const [presetName, setPresetName] = useState('')
  const nameEntry = useRef<HTMLInputElement>(null)
  const headingId = useId()
  const active = isFilterActive(filter, query)
  const names = presetNames(board.presets)

  const save = () => {
    const name = presetName.trim()
    if (!name) return
    const { filter: current, currentProject, setBoard } = appStore.getState()
    const presets = currentProject()?.board.presets
    if (presets) setBoard({ presets: savePreset(presets, name, current) })
    setPresetName('')
    // The emptied entry disables "Gem", which drops its focus in WebKit: the keyboard goes on in the entry.
    nameEntry.current?.focus()
  }

  return (
    <Popover>
      <PopoverTrigger asChild>
        <Button size="sm" variant={active ? 'secondary' : 'ghost'}>
          <SlidersHorizontal size={14} />
          Filter{' '}
          {active && <span className="filter-active-dot" />}
        </Button>
      </PopoverTrigger>
      <PopoverContent align="end" collisionPadding={8} className="filter-menu" aria-labelledby={headingId}>
        <h3 id={headingId}>Vis det relevante</h3>
        <Field label="Søg i opgaver">
          <Input
            placeholder="Titel, beskrivelse, tags…"
            value={query}
            onChange={(event) => appStore.getState().setQuery(event.target.value)}
          />
        </Field>
        <Field label="Fase">
          <OptionSelect
            label="Filtrér fase"
            value={filter.phase}
            options={[['', 'Alle faser'], ...phases.map((phase) => [phase.id, phase.name] as const)]}
            onChange={(value) => setField('phase', value)}
          />
        </Field>
        <Field label="Status">
          <OptionSelect label="Filtrér status" value={filter.status} options={statusOptions} onChange={(value) => setField('status', value)} />
        </Field>
        <Field label="Prioritet">
          <OptionSelect label="Filtrér prioritet" value={filter.priority} options={priorityOptions} onChange={(value) => setField('priority', value)} />
        </Field>
        <Field label="Tag">
          <TagFilter value={filter.tag} />
        </Field>
        <div className="detail-fields">
          <Field label="Deadline fra">
            <DatePicker value={filter.dateFrom} onChange={(value) => setField('dateFrom', value)} />
          </Field>
          <Field label="Deadline til">
            <DatePicker value={filter.dateTo} onChange={(value) => setField('dateTo', value)} />
          </Field>
        </div>
        <label className="switch-row">
          Kun overskredne deadlines
          <Switch checked={filter.overdue} onCheckedChange={(checked) => setField('overdue', checked)} />
        </label>
        {board.presets.length > 0 && (
          <Field label="Gemte filtre">
            <OptionSelect
              label="Anvend filter"
              value=""
              options={[['', 'Vælg filter'], ...names.map((name) => [name, name] as const)]}
              onChange={(name) => applyPreset(board.presets, name)}
            />
          </Field>
        )}
        <div className="quick-row">
          <Input ref={nameEntry} placeholder="Navngiv filter" value={presetName} onChange={(event) => setPresetName(event.target.value)} />
          <Button variant="outline" disabled={presetName.trim() === ''} onClick={save}>
            Gem
          </Button>
        </div>
        <Button variant="ghost" onClick={() => appStore.getState().clearFilter()}>
          Nulstil filtre
        </Button>
      </PopoverContent>
    </Popover>
  )
}
