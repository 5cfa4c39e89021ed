/**
 * Stand-ins for dialogs that are not built yet. Each is named after what it stands in for, takes that
 * component's props and carries `data-placeholder`; each is replaced by the real component when it lands.
 */
import { DialogShell } from '../kit/dialog'
import type { Project } from '../model/schema'

const notBuilt = 'Denne del er endnu ikke bygget.'

function PlaceholderDialog({ name, title, onClose }: { name: string; title: string; onClose: () => void }) {
  return (
    <DialogShell open onClose={onClose} title={title}>
      <p data-placeholder={name}>{notBuilt}</p>
    </DialogShell>
  )
}

export function ImportDialogPlaceholder({ onClose }: { current?: Project; onClose: () => void; onImported: (projectId: string) => void }) {
  return <PlaceholderDialog name="import-dialog" title="Importér" onClose={onClose} />
}
