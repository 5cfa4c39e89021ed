import { useState } from 'react'
import { PlusIcon, Trash2Icon } from 'lucide-react'
import { createDefaultWorkspace } from '../../../interface/model/factories'
import { appStore } from '../../../interface/state/store'
import { seedStore } from '../../../interface/state/testing/seed'
import { Button, type ButtonSize, type ButtonVariant } from '../../../interface/kit/button'
import { Checkbox } from '../../../interface/kit/checkbox'
import { CommitInput } from '../../../interface/kit/commit-input'
import { Input } from '../../../interface/kit/input'
import { Field, Label } from '../../../interface/kit/label'
import { Progress } from '../../../interface/kit/progress'
import { OptionSelect } from '../../../interface/kit/select'
import { Switch } from '../../../interface/kit/switch'
import { Textarea } from '../../../interface/kit/textarea'

// The shell keeps the animations setting in the store; the harness itself only sets the root class.
if (new URLSearchParams(location.search).get('motion') === 'off') {
  const workspace = createDefaultWorkspace()
  seedStore(appStore, { workspace: { ...workspace, settings: { ...workspace.settings, animations: false } } })
}

const variants: ButtonVariant[] = ['default', 'destructive', 'outline', 'secondary', 'ghost', 'link']
const sizes: ButtonSize[] = ['default', 'xs', 'sm', 'lg', 'icon', 'icon-xs', 'icon-sm', 'icon-lg']

const statusOptions = [
  ['', 'Alle statusser'],
  ['todo', 'Ikke startet'],
  ['progress', 'I gang'],
  ['completed', 'Afsluttet'],
] as const

// Every button variant and size, and the form controls with their reported values.
export default function KitControls() {
  const [status, setStatus] = useState('')
  const [reported, setReported] = useState<string[]>([])
  const [title, setTitle] = useState('Skitse til facade')
  const [commits, setCommits] = useState<string[]>([])
  const [checked, setChecked] = useState(false)
  const [on, setOn] = useState(true)
  const [progress, setProgress] = useState(40)

  return (
    <main className="flex h-dvh flex-col gap-5 overflow-auto p-6">
      <section id="buttons" className="grid grid-cols-[90px_repeat(8,max-content)] items-center gap-2">
        <span />
        {sizes.map((size) => (
          <small key={size}>{size}</small>
        ))}
        {variants.map((variant) => (
          <div key={variant} className="contents">
            <small>{variant}</small>
            {sizes.map((size) => (
              <Button key={size} variant={variant} size={size} data-probe={`${variant}-${size}`}>
                {variant === 'destructive' ? <Trash2Icon /> : <PlusIcon />}
                {size.startsWith('icon') ? null : 'Gem'}
              </Button>
            ))}
          </div>
        ))}
        <small>disabled</small>
        <Button disabled data-probe="disabled">
          Gem
        </Button>
      </section>

      <section className="grid max-w-[720px] grid-cols-2 gap-4">
        <Field label="Navn">
          <Input id="name-input" placeholder="Projektnavn" />
        </Field>
        <Field label="Status">
          <OptionSelect
            value={status}
            label="Status"
            options={statusOptions}
            onChange={(value) => {
              setStatus(value)
              setReported((list) => [...list, value === '' ? '(tom)' : value])
            }}
          />
        </Field>
        <Field label="Beskrivelse">
          <Textarea id="description" placeholder="Hvad handler projektet om?" />
        </Field>
        <div className="flex flex-col gap-2">
          <Field label="Titel">
            <CommitInput
              value={title}
              label="Opgavetitel"
              onCommit={(text) => {
                setTitle(text)
                setCommits((list) => [...list, text])
              }}
            />
          </Field>
          <output id="commits">{commits.join(' | ')}</output>
        </div>
      </section>
      <output id="status-reported">{reported.join(',')}</output>

      <section className="flex items-center gap-6">
        <div className="flex items-center gap-2">
          <Checkbox id="done" checked={checked} onCheckedChange={(value) => setChecked(value === true)} />
          <Label htmlFor="done">Afsluttet</Label>
        </div>
        <div className="flex items-center gap-2">
          <Switch id="weekends" checked={on} onCheckedChange={setOn} />
          <Label htmlFor="weekends">Weekender</Label>
        </div>
        <div className="flex items-center gap-2">
          <Switch id="small-switch" size="sm" checked={!on} onCheckedChange={(value) => setOn(!value)} />
          <Label htmlFor="small-switch">Lille</Label>
        </div>
        <div className="flex items-center gap-2">
          <Switch id="off-switch" disabled />
          <Label htmlFor="off-switch">Låst</Label>
        </div>
      </section>

      <section className="flex max-w-[520px] items-center gap-4">
        <Progress id="progress" value={progress} />
        <Button variant="outline" size="sm" id="progress-full" onClick={() => setProgress(100)}>
          100 %
        </Button>
        <Button variant="outline" size="sm" id="progress-empty" onClick={() => setProgress(0)}>
          0 %
        </Button>
      </section>
    </main>
  )
}
