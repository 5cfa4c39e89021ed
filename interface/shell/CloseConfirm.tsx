import { LoaderCircle, Save } from 'lucide-react'
import { Button } from '../kit/button'
import { DialogShell } from '../kit/dialog'
import { appStore, keepWorkAdvice, storeLost } from '../state/store'

export const closeQuestion = 'Gem ændringer før du lukker?'
export const closeDescription = 'Der er ændringer siden sidste gemning. Gem for at oprette en backup og lukke Vestrand.'
export const lostQuestion = 'Vestrand kan ikke længere gemme'
export const lostDescription = `Databasen blev slettet eller erstattet, mens Vestrand kørte, så arbejdet i dette vindue er ikke gemt nogen steder. Lukker du nu, går det tabt. ${keepWorkAdvice}`
export const closeWithoutSavingLabel = 'Luk uden at gemme'

export interface CloseConfirmProps {
  saveBusy: boolean
  /** Read when a close is asked for: the dialog stays while its save runs. */
  saveInFlight: () => boolean
  onClose: () => void
  onSaveAndClose: () => void
  onCloseWithoutSaving: () => void
}

/**
 * Asked before the window closes with changes since the last checkpoint; it goes with the window. Once nothing can be
 * stored any more, saving cannot close it: it says what is lost and offers to close without saving instead.
 */
export function CloseConfirm({ saveBusy, saveInFlight, onClose, onSaveAndClose, onCloseWithoutSaving }: CloseConfirmProps) {
  const lost = appStore(storeLost)
  return (
    <DialogShell
      open
      onClose={() => {
        if (!saveInFlight()) onClose()
      }}
      title={lost ? lostQuestion : closeQuestion}
      description={lost ? lostDescription : closeDescription}
    >
      <div className="dialog-actions">
        <Button variant="ghost" disabled={saveBusy} onClick={onClose}>
          Annullér
        </Button>
        {lost ? (
          <Button variant="destructive" disabled={saveBusy} onClick={onCloseWithoutSaving}>
            {closeWithoutSavingLabel}
          </Button>
        ) : (
          <Button disabled={saveBusy} onClick={onSaveAndClose}>
            {saveBusy ? <LoaderCircle size={14} className="spin" /> : <Save size={14} />} Gem og luk
          </Button>
        )}
      </div>
    </DialogShell>
  )
}
