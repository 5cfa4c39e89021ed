import { useEffect, useRef, useState } from 'react'
import { Download, Layers } from 'lucide-react'
import { Button } from '../kit/button'
import { cn } from '../kit/cn'
import { DialogShell } from '../kit/dialog'
import { OptionSelect } from '../kit/select'
import type { Project } from '../model/schema'
import { waitForSaves } from '../state/persistence'
import { appStore, errorText } from '../state/store'
import { FileUpload } from './FileUpload'
import { fileSource, loadImportFile } from './import-file'
import { followQueue, importReady, updateItem } from './import-queue'
import type { UploadItem } from './upload-item'
import './exchange.css'

export type ImportMode = 'new' | 'replace'

export interface ImportDialogProps {
  /** The open project; only with one can a file replace it. */
  current?: Project
  onClose: () => void
  /** After a successful import, with the id of the first imported project. */
  onImported: (projectId: string) => void
}

const settleMs = 300
const refusedText = 'Importen blev afvist'

const wait = (ms: number) => new Promise<void>((done) => setTimeout(done, ms))

function counts(project: Project): string {
  return `${project.tasks.length} opgaver · ${project.phases.length} faser · ${project.milestones.length} milepæle`
}

/** Reads project files into the workspace: each file is checked on its own, then all are added in one undoable change. */
export function ImportDialog({ current, onClose, onImported }: ImportDialogProps) {
  const [queue, setQueue] = useState<UploadItem[]>([])
  const [parsed, setParsed] = useState<ReadonlyMap<string, Project>>(() => new Map())
  const [mode, setMode] = useState<ImportMode>('new')
  const [importing, setImporting] = useState(false)
  const [error, setError] = useState('')
  const removed = useRef(new Set<string>())
  const mounted = useRef(true)
  // The widget's callbacks and the import read this, not a render's value, so nothing acts on a stale flag.
  const busy = useRef(false)
  const latest = useRef({ queue, parsed, mode, current, onImported })
  latest.current = { queue, parsed, mode, current, onImported }

  useEffect(() => {
    mounted.current = true
    return () => {
      mounted.current = false
    }
  }, [])

  const update = (id: string, patch: Partial<UploadItem>) => {
    if (mounted.current) setQueue((items) => updateItem(items, id, patch))
  }
  const setAll = (patch: Partial<UploadItem>) => setQueue((items) => items.map((item) => ({ ...item, ...patch })))

  const load = (item: UploadItem) => {
    const { id } = item
    void loadImportFile(item.file && fileSource(item.file), (progress) => update(id, { status: 'uploading', progress, error: undefined })).then(
      (result) => {
        // A result for a closed dialog or a removed row leaves no trace.
        if (!mounted.current || removed.current.has(id)) return
        if ('project' in result) {
          setParsed((projects) => new Map(projects).set(id, result.project))
          update(id, { status: 'success', progress: 100 })
        } else {
          update(id, { status: 'error', progress: 0, error: result.error })
        }
      },
    )
  }

  const runImport = async () => {
    const { queue, parsed, mode, current, onImported } = latest.current
    if (busy.current || !importReady(queue, parsed, false)) return
    busy.current = true
    setImporting(true)
    setError('')
    const { notify } = appStore.getState()
    try {
      await waitForSaves()
      setAll({ status: 'uploading', progress: 85 })
      const copies = queue.map((item) => structuredClone(parsed.get(item.id)!))
      const replaceId = mode === 'replace' && copies.length === 1 && current ? current.id : null
      // A replace by identical content changes nothing and is done all the same.
      const { result, ids } = appStore.getState().importProjects(copies, replaceId)
      if (result === 'refused') {
        // Nothing was added and the store's toast says why; the files are as ready as before.
        setAll({ status: 'success', progress: 100 })
        throw new Error(refusedText)
      }
      await waitForSaves()
      setAll({ status: 'success', progress: 100 })
      await wait(settleMs)
      if (!mounted.current) return
      notify(copies.length === 1 ? 'Projekt importeret' : `${copies.length} projekter importeret`)
      onImported(ids[0])
    } catch (failure) {
      if (!mounted.current) return
      setError(errorText(failure))
      busy.current = false
      setImporting(false)
    }
  }

  const replaceOffered = current !== undefined && queue.length === 1
  const modes: (readonly [ImportMode, string])[] = [['new', 'Importér som nyt projekt']]
  if (replaceOffered) modes.push(['replace', 'Erstat åbent projekt'])

  return (
    <DialogShell
      open
      onClose={() => {
        if (!busy.current) onClose()
      }}
      title="Importér projekt"
      description="Vælg eller slip dine Vestrand-filer. De indlæses lokalt og kontrolleres før import."
      className="file-import-dialog"
    >
      <FileUpload
        value={queue}
        onValueChange={(next) => {
          if (!busy.current) setQueue((items) => followQueue(items, next))
        }}
        onFilesAdded={(items) => {
          setError('')
          items.forEach(load)
        }}
        onRemove={(item) => {
          if (busy.current) return
          removed.current.add(item.id)
          setParsed((projects) => {
            const rest = new Map(projects)
            rest.delete(item.id)
            return rest
          })
        }}
        onRetry={(item) => {
          removed.current.delete(item.id)
          update(item.id, { status: 'uploading', progress: 0, error: undefined })
          load(item)
        }}
        accept=".vestrand-projekt,.tarnvik,.json"
        maxFiles={8}
        disabled={importing}
        title="Slip dine projektfiler her"
        description="Vestrand-projekt · Op til 50 MB pr. fil"
        browseLabel="Vælg filer"
        className={cn('flow-file-upload', importing && 'is-importing')}
      />
      {queue.map((item) => {
        const project = parsed.get(item.id)
        return (
          project && (
            <div key={item.id} className="import-project-summary">
              <Layers size={18} />
              <div>
                <strong>{project.name}</strong>
                <p>{counts(project)}</p>
              </div>
            </div>
          )
        )
      })}
      <OptionSelect label="Importmetode" value={mode} options={modes} onChange={(next) => setMode(next as ImportMode)} />
      {mode === 'replace' && queue.length === 1 && <p>Det åbne projekt erstattes. Gem først, hvis du vil bevare den nuværende tilstand i en backup.</p>}
      {error !== '' && (
        <p className="form-error" role="alert">
          {error}
        </p>
      )}
      <Button disabled={!importReady(queue, parsed, importing)} onClick={() => void runImport()}>
        <Download />
        {importing ? 'Åbner projekt…' : queue.length > 1 ? 'Importér projekter' : 'Importér projekt'}
      </Button>
    </DialogShell>
  )
}
