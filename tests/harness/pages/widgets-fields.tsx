import { useState } from 'react'
import type { ColorKey, TaskPriority } from '../../../interface/model/schema'
import { AccentColorSelector, ProjectColorSelector } from '../../../interface/kit/color-selector'
import { CreateMenu } from '../../../interface/kit/create-menu'
import { PriorityMark, PrioritySelect } from '../../../interface/kit/priority'
import { seedSettings } from './widgets-settings'

seedSettings()

// Colour selectors, priority marks and select, and a create menu; every report lands in #log.
export default function FieldsPage() {
  const query = new URLSearchParams(location.search)
  const [log, setLog] = useState<string[]>([])
  const note = (entry: string) => setLog((entries) => [...entries, entry])
  const [projectColor, setProjectColor] = useState<ColorKey | null>(null)
  const [accent, setAccent] = useState(query.get('accent') ?? '#6388bc')
  const [priority, setPriority] = useState<TaskPriority>('normal')
  return (
    <main className="flex flex-col items-start gap-4 p-6">
      <output id="log" className="block text-xs">
        {log.join(',')}
      </output>
      <div id="project">
        <ProjectColorSelector
          value={projectColor}
          onChange={(next) => {
            setProjectColor(next)
            note(`project:${next}`)
          }}
        />
      </div>
      <div id="card-colour">
        <ProjectColorSelector label="Opgavefarve" allowNone={false} value={null} onChange={(next) => note(`card:${next}`)} />
      </div>
      <div id="accent">
        <AccentColorSelector
          label="Mappefarve"
          value={accent}
          onChange={(next) => {
            setAccent(next)
            note(`accent:${next}`)
          }}
        />
      </div>
      <div id="marks" className="flex gap-4">
        <PriorityMark value="low" />
        <PriorityMark value="normal" />
        <PriorityMark value="high" />
      </div>
      <div id="priority" className="w-48">
        <PrioritySelect
          value={priority}
          onChange={(next) => {
            setPriority(next)
            note(`priority:${next}`)
          }}
        />
      </div>
      <div id="create" className="self-end pr-10">
        <CreateMenu
          label="Ny opgave"
          items={[
            { label: 'Research', description: 'Fase 1', color: '#6388bc', onSelect: () => note('create:research') },
            { label: 'Design', color: '#ab83b4', onSelect: () => note('create:design') },
            { label: 'Låst fase', description: 'Fasen er låst', color: '#85859a', disabled: true, onSelect: () => note('create:locked') },
            { label: 'Udvikling', onSelect: () => note('create:dev') },
            { label: 'Test', onSelect: () => note('create:test') },
            { label: 'Lancering', onSelect: () => note('create:launch') },
            { label: 'Opfølgning', onSelect: () => note('create:follow') },
          ]}
        />
      </div>
    </main>
  )
}
