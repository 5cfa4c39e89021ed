import { useEffect, useMemo, useRef, useState } from 'react'
import { Download, FileText, Layers } from 'lucide-react'
import { Button } from '../kit/button'
import { Checkbox } from '../kit/checkbox'
import { DatePicker } from '../kit/date-picker'
import { DialogShell } from '../kit/dialog'
import { ExportGlideSelect } from '../kit/glide-select'
import { Field } from '../kit/label'
import { NumberField } from '../kit/number-field'
import { Switch } from '../kit/switch'
import type { PngScale, Project } from '../model/schema'
import { waitForSaves } from '../state/persistence'
import { appStore, errorText, savingLost } from '../state/store'
import { renderBoardSvg, type BoardSvg } from './board-svg'
import { exportCsv, exportProjectFile } from './data-export'
import { defaultExportOptions, type ExportOptions, type ExportViewport } from './export-options'
import { exportPdf } from './pdf-export'
import { exportPng, svgDataUrl } from './png-export'
import './exchange.css'

export type ExportFormat = 'png' | 'pdf' | 'project' | 'csv'

export interface ExportDialogProps {
  open: boolean
  onClose: () => void
  project: Project
  viewport?: ExportViewport
}

type Pairs = readonly (readonly [string, string])[]

const formats: Pairs = [
  ['png', 'PNG · Billede'],
  ['pdf', 'PDF · Dokument'],
  ['project', 'Projekt · Alle data'],
  ['csv', 'CSV · Opgaveliste'],
]
const themes: Pairs = [
  ['light', 'Light mode'],
  ['dark', 'Dark mode'],
]
const areas: Pairs = [
  ['entire', 'Hele boardet'],
  ['viewport', 'Nuværende udsnit'],
  ['phases', 'Valgte faser'],
  ['tasks', 'Valgte opgaver'],
  ['dates', 'Datoområde'],
]
const scales: Pairs = [
  ['1', '1× · Standard'],
  ['2', '2× · Skarp'],
  ['4', '4× · Ekstra skarp'],
]
const papers: Pairs = [
  ['a4', 'A4'],
  ['a3', 'A3'],
  ['a2', 'A2'],
  ['large', 'Én stor side'],
  ['custom', 'Brugerdefineret'],
]
const orientations: Pairs = [
  ['landscape', 'Liggende'],
  ['portrait', 'Stående'],
]
const pageModes: Pairs = [
  ['fit', 'Tilpas hele boardet'],
  ['pages', 'Flere sider'],
]
type SwitchKey = 'grid' | 'dependencies' | 'completed' | 'headings' | 'timeline' | 'transparent'

const switches: readonly (readonly [SwitchKey, string])[] = [
  ['grid', 'Vis gitter'],
  ['dependencies', 'Forbindelser'],
  ['completed', 'Afsluttede opgaver'],
  ['headings', 'Fasenavne'],
  ['timeline', 'Tidslinje'],
  ['transparent', 'Transparent baggrund'],
]

// An empty or unreadable field counts as 0.
const finite = (value: number) => (Number.isFinite(value) ? value : 0)

function initialOptions(project: Project, viewport: ExportViewport | undefined): ExportOptions {
  const { workspace, selected } = appStore.getState()
  const settings = workspace?.settings
  const options = defaultExportOptions(project, settings?.taskPalette)
  if (settings) {
    options.scale = settings.pngScale
    options.paper = settings.pdfSize
  }
  options.taskIds = [...selected]
  if (viewport) options.viewport = viewport
  return options
}

function drawPreview(project: Project, options: ExportOptions): BoardSvg | null {
  try {
    return renderBoardSvg(project, options)
  } catch {
    return null
  }
}

/** The export of the open project as a picture, a document or data, with a live preview of the picture. */
export function ExportDialog({ open, onClose, project, viewport }: ExportDialogProps) {
  const [options, setOptions] = useState(() => initialOptions(project, viewport))
  const [format, setFormat] = useState<ExportFormat>('png')
  const [busy, setBusy] = useState(false)
  const [error, setError] = useState('')
  const selectedCount = appStore((state) => state.selected.length)
  const picture = format === 'png' || format === 'pdf'

  // The button reads the newest options: a number field commits on the blur that the press itself causes.
  const latest = useRef({ project, options, format, onClose })
  latest.current = { project, options, format, onClose }
  const mounted = useRef(true)
  // WebKit drops the focus of a button that becomes disabled; the export button takes it back when it is done.
  const exportButton = useRef<HTMLButtonElement>(null)
  const refocus = useRef(false)
  useEffect(() => {
    if (busy || !refocus.current) return
    refocus.current = false
    if (!document.activeElement || document.activeElement === document.body) exportButton.current?.focus()
  }, [busy])
  useEffect(() => {
    mounted.current = true
    return () => {
      mounted.current = false
    }
  }, [])

  const preview = useMemo(() => (picture ? drawPreview(project, options) : null), [picture, project, options])
  const previewUrl = useMemo(() => (preview ? svgDataUrl(preview.svg) : null), [preview])

  const set = <K extends keyof ExportOptions>(key: K, value: ExportOptions[K]) => setOptions((current) => ({ ...current, [key]: value }))

  const run = async () => {
    const { project, options, format, onClose } = latest.current
    refocus.current = document.activeElement === exportButton.current
    setBusy(true)
    setError('')
    const { notify } = appStore.getState()
    try {
      // Once nothing can be stored, waiting for the saves is no reason to refuse the export that keeps the work.
      await waitForSaves().catch((failure: unknown) => {
        if (!savingLost(failure)) throw failure
      })
      const written =
        format === 'png'
          ? await exportPng(project, options)
          : format === 'pdf'
            ? await exportPdf(project, options)
            : format === 'project'
              ? await exportProjectFile(project)
              : await exportCsv(project)
      if (written) {
        notify('Eksport gemt')
        // Closed meanwhile: another export dialog may be open now, which this must not close.
        if (mounted.current) onClose()
      }
    } catch (failure) {
      if (mounted.current) setError(errorText(failure))
      else notify(errorText(failure), true)
    } finally {
      if (mounted.current) setBusy(false)
    }
  }

  return (
    <DialogShell open={open} onClose={onClose} title="Del din proces" description="Et rent overblik, klar til at tage med." className="export-dialog">
      <div className="export-layout">
        <div className="export-options">
          <div className="export-option-list">
            <Field label="Format">
              <ExportGlideSelect label="Eksportformat" value={format} options={formats} onChange={(value) => setFormat(value as ExportFormat)} />
            </Field>
            {picture && (
              <>
                <Field label="Udseende i eksporten">
                  <ExportGlideSelect label="Eksporttema" value={options.theme} options={themes} onChange={(value) => set('theme', value as ExportOptions['theme'])} />
                </Field>
                <Field label="Område">
                  <ExportGlideSelect label="Eksportområde" value={options.area} options={areas} onChange={(value) => set('area', value as ExportOptions['area'])} />
                </Field>
                {options.area === 'phases' &&
                  project.phases.map((phase) => (
                    <label key={phase.id} className="check-option">
                      <Checkbox
                        checked={options.phaseIds.includes(phase.id)}
                        onCheckedChange={(checked) =>
                          setOptions((current) => ({
                            ...current,
                            phaseIds: checked === true ? [...current.phaseIds, phase.id] : current.phaseIds.filter((id) => id !== phase.id),
                          }))
                        }
                      />
                      <span>{phase.name}</span>
                    </label>
                  ))}
                {options.area === 'tasks' && <small>{selectedCount} valgte opgaver på boardet</small>}
                {options.area === 'dates' && (
                  <>
                    <DatePicker value={options.from} onChange={(day) => set('from', day)} />
                    <DatePicker value={options.to} onChange={(day) => set('to', day)} />
                  </>
                )}
                {format === 'png' && (
                  <Field label="Kvalitet">
                    <ExportGlideSelect label="PNG-skala" value={String(options.scale)} options={scales} onChange={(value) => set('scale', Number(value) as PngScale)} />
                  </Field>
                )}
                {format === 'pdf' && (
                  <>
                    <Field label="Papir">
                      <ExportGlideSelect label="Papirstørrelse" value={options.paper} options={papers} onChange={(value) => set('paper', value as ExportOptions['paper'])} />
                    </Field>
                    {options.paper === 'custom' && (
                      <div className="detail-fields">
                        <Field label="Bredde mm">
                          <NumberField min={50} value={options.customWidth} onCommit={(value) => set('customWidth', Math.max(50, finite(value)))} />
                        </Field>
                        <Field label="Højde mm">
                          <NumberField min={50} value={options.customHeight} onCommit={(value) => set('customHeight', Math.max(50, finite(value)))} />
                        </Field>
                      </div>
                    )}
                    <ExportGlideSelect
                      label="Orientering"
                      value={options.orientation}
                      options={orientations}
                      onChange={(value) => set('orientation', value as ExportOptions['orientation'])}
                    />
                    <ExportGlideSelect label="Sidetilpasning" value={options.mode} options={pageModes} onChange={(value) => set('mode', value as ExportOptions['mode'])} />
                    <Field label="Margen · mm">
                      <NumberField min={0} max={40} value={options.margin} onCommit={(value) => set('margin', Math.max(0, Math.min(40, finite(value))))} />
                    </Field>
                  </>
                )}
                {switches.map(([key, label]) => (
                  <label key={key} className="switch-row">
                    <span>{label}</span>
                    <Switch checked={options[key]} onCheckedChange={(checked) => set(key, checked)} />
                  </label>
                ))}
              </>
            )}
          </div>
          {/* Outside the scrolling options: the error and the button stay in view at every window size. */}
          <div className="export-actions">
            {error !== '' && (
              <p className="form-error" role="alert">
                {error}
              </p>
            )}
            <Button ref={exportButton} disabled={busy} onClick={() => void run()}>
              <Download />
              {busy ? 'Genererer…' : 'Eksportér'}
            </Button>
          </div>
        </div>
        <div className="export-preview">
          {picture ? (
            preview && previewUrl ? (
              <>
                <img src={previewUrl} alt="Forhåndsvisning af det eksporterede board" />
                <span>{`${preview.width} × ${preview.height} · Hele det valgte område`}</span>
              </>
            ) : (
              <p>Vælg et gyldigt eksportområde</p>
            )
          ) : (
            <div className="export-file">
              <div>{format === 'project' ? <Layers size={48} /> : <FileText size={48} />}</div>
              <h3>{project.name}</h3>
              <p>{`${project.tasks.length} opgaver · ${project.phases.length} faser`}</p>
              <p>
                {format === 'project'
                  ? 'Alle detaljer, placeringer, forbindelser og indstillinger følger med.'
                  : 'En række pr. opgave, klar til et regneark.'}
              </p>
            </div>
          )}
        </div>
      </div>
    </DialogShell>
  )
}
