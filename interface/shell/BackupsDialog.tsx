import { useCallback, useEffect, useId, useRef, useState } from 'react'
import { FolderOpen, ShieldCheck } from 'lucide-react'
import { Button } from '../kit/button'
import { DialogShell } from '../kit/dialog'
import {
  createBackup,
  isDesktop,
  listBackups,
  openBackupFolder,
  readBackup,
  type BackupInfo,
} from '../state/persistence'
import { formatTimestamp } from '../model/dates'
import { appStore, errorText } from '../state/store'
import './settings.css'

/** Kilobytes with one decimal, a half rounding up: 1280 bytes read "1.3". */
export function backupSizeText(size: number): string {
  // Whole tenths first, so the rounding sees the exact quotient.
  const tenths = Math.round((size * 10) / 1024)
  return `${Math.floor(tenths / 10)}.${tenths % 10}`
}

/** The creation time in the platform's da-DK date and time form. */
export function backupTimeText(created: number): string {
  return formatTimestamp(created)
}

/** Lists, creates and restores backups; each opening loads the list anew. */
export function BackupsDialog({ open, onClose }: { open: boolean; onClose: () => void }) {
  const [backups, setBackups] = useState<BackupInfo[]>([])
  const [pending, setPending] = useState<string | null>(null)
  const [error, setError] = useState('')
  const [busy, setBusy] = useState(false)
  // The row's "Gendan" that asked for the confirmation, where "Annullér" hands the keyboard back.
  const asker = useRef<HTMLButtonElement | null>(null)
  // Every row's "Gendan" shares its name; the row's time tells a screen reader which backup it restores.
  const rowId = useId()

  // An error once shown stays until the dialog closes; a later failure replaces it.
  const fail = useCallback((reason: unknown) => setError(errorText(reason)), [])
  const load = useCallback(() => listBackups().then(setBackups, fail), [fail])

  useEffect(() => {
    void load()
  }, [load])

  const create = async () => {
    setBusy(true)
    try {
      await createBackup()
      await load()
      appStore.getState().notify('Backup oprettet')
    } catch (reason) {
      fail(reason)
    } finally {
      setBusy(false)
    }
  }

  const restore = async () => {
    if (pending === null) return
    const name = pending
    setBusy(true)
    try {
      // Read before backing up: the pruning the new backup may cause never takes the chosen one first.
      const workspace = await readBackup(name)
      await createBackup()
      await appStore.getState().replaceWorkspace(workspace)
    } catch (reason) {
      fail(reason)
      setBusy(false)
      return
    }
    setPending(null)
    await load()
    appStore.getState().notify('Backup gendannet')
    setBusy(false)
    onClose()
  }

  return (
    <DialogShell
      open={open}
      onClose={onClose}
      title="Dine sikkerhedskopier"
      description="Backups oprettes, når du gemmer dine ændringer, eller vælger Opret backup."
    >
      <div className="backup-toolbar">
        <Button disabled={busy} onClick={() => void create()}>
          <ShieldCheck />
          Opret backup nu
        </Button>
        {isDesktop && (
          <Button variant="outline" onClick={() => openBackupFolder().catch(fail)}>
            <FolderOpen />
            Åbn mappe
          </Button>
        )}
      </div>
      <div className="backup-list">
        {backups.map((backup, index) => (
          <div key={backup.name}>
            <ShieldCheck size={18} />
            <div>
              <b id={`${rowId}-${index}`}>{backupTimeText(backup.created)}</b>
              <small>Hele arbejdsområdet · {backupSizeText(backup.size)} KB</small>
            </div>
            <Button
              variant="outline"
              size="sm"
              aria-describedby={`${rowId}-${index}`}
              onClick={(event) => {
                asker.current = event.currentTarget
                setPending(backup.name)
              }}
            >
              Gendan
            </Button>
          </div>
        ))}
      </div>
      {backups.length === 0 && <p className="muted">Ingen snapshots endnu.</p>}
      {pending !== null && (
        <div className="confirm-inline">
          <p>
            Gendan dette snapshot? Alle projekter gendannes til dette tidspunkt. Der oprettes først en backup af dine
            nuværende data.
          </p>
          <Button disabled={busy} onClick={() => void restore()}>
            Gendan snapshot
          </Button>
          <Button
            variant="ghost"
            onClick={() => {
              asker.current?.focus()
              setPending(null)
            }}
          >
            Annullér
          </Button>
        </div>
      )}
      {error !== '' && <p className="form-error">{error}</p>}
    </DialogShell>
  )
}
