import { useState } from 'react'
import { ExportGlideSelect, GlideSelect } from '../../../interface/kit/glide-select'
import { seedSettings } from './widgets-settings'

seedSettings()
const scale = new URLSearchParams(location.search).get('scale')
if (scale) document.documentElement.style.setProperty('--ui-scale', scale)

const formats = [
  ['png', 'PNG · Billede'],
  ['pdf', 'PDF · Dokument'],
  ['project', 'Projekt · Alle data'],
  ['csv', 'CSV · Opgaveliste'],
] as const

// The export dialog's format choice, a free-standing select near the bottom edge and one inside a dialog.
export default function GlideSelectPage() {
  const [format, setFormat] = useState('png')
  const [log, setLog] = useState<string[]>([])
  const [paper, setPaper] = useState('A4')
  return (
    <main className="relative h-screen overflow-hidden p-6">
      <output id="log" className="block text-xs">
        {log.join(',')}
      </output>
      <div id="format" className="mt-4 w-[280px]">
        <ExportGlideSelect
          label="Format"
          value={format}
          options={formats}
          onChange={(next) => {
            setFormat(next)
            setLog((entries) => [...entries, next])
          }}
        />
      </div>
      <div id="scroller" className="mt-4 h-20 w-64 overflow-auto border">
        <div className="h-60">rul her</div>
      </div>
      <div id="bottom" className="absolute bottom-4 left-6">
        <GlideSelect
          ariaLabel="Tal"
          options={[
            { value: '1', label: 'Et', tag: '1x' },
            { value: '2', label: 'To', tag: '2x' },
            { value: '3', label: 'Tre', tag: '3x' },
          ]}
          onChange={(next) => setLog((entries) => [...entries, `tal:${next}`])}
        />
      </div>
      <div
        role="dialog"
        aria-label="Eksport"
        className="export-dialog absolute top-24 right-10 h-[260px] w-[320px] overflow-hidden rounded-xl border bg-card p-4"
      >
        <div id="paper" className="mt-[150px]">
          <ExportGlideSelect
            label="Papir"
            value={paper}
            options={[
              ['A4', 'A4'],
              ['A3', 'A3'],
              ['Letter', 'Letter'],
            ]}
            onChange={setPaper}
          />
        </div>
      </div>
    </main>
  )
}
