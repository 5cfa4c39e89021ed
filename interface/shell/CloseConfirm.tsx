import { LoaderCircle, Save } from 'lucide-react'
import { Button } from '../kit/button'
import { DialogShell } from '../kit/dialog'

export const closeQuestion = 'Gem ændringer før du lukker?'
export const closeDescription = 'Der er ændringer siden sidste gemning. Gem for at oprette en backup og lukke Vestrand.'

export interface CloseConfirmProps {
  saveBusy: boolean
  /** Read when a close is asked for: the dialog stays while its save runs. */
  saveInFlight: () => boolean
  onClose: () => void
  onSaveAndClose: () => void
}

/** Asked before the window closes with changes since the last checkpoint; it goes with the window. */
export function CloseConfirm({ saveBusy, saveInFlight, onClose, onSaveAndClose }: CloseConfirmProps) {
  return (
    <DialogShell
      open
      onClose={() => {
        if (!saveInFlight()) onClose()
      }}
      title={closeQuestion}
      description={closeDescription}
    >
      <div className="dialog-actions">
        <Button variant="ghost" disabled={saveBusy} onClick={onClose}>
          Annullér
        </Button>
        <Button disabled={saveBusy} onClick={onSaveAndClose}>
          {saveBusy ? <LoaderCircle size={14} className="spin" /> : <Save size={14} />} Gem og luk
        </Button>
      </div>
    </DialogShell>
  )
}
