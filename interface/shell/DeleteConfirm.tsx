import { Button } from '../kit/button'
import { DialogShell } from '../kit/dialog'
import type { Project } from '../model/schema'
import { appStore, errorText } from '../state/store'

export const projectDeletedMessage = 'Projekt slettet'

/** Removes the project as one undoable change, then says so; a failure on the way becomes its toast. */
export function deleteProject(id: string): void {
  const store = appStore.getState()
  try {
    // A refused change has shown its own toast.
    if (store.deleteProject(id) === 'applied') store.notify(projectDeletedMessage)
  } catch (error) {
    store.notify(errorText(error), true)
  }
}

export function DeleteConfirm({ project, onClose }: { project: Project; onClose: () => void }) {
  return (
    <DialogShell
      open
      onClose={onClose}
      title={`Slet “${project.name}”?`}
      description="Projektet fjernes fra arbejdsrummet. Du kan fortryde med Ctrl+Z."
    >
      <div className="dialog-actions">
        <Button variant="ghost" onClick={onClose}>
          Annullér
        </Button>
        <Button
          variant="destructive"
          onClick={() => {
            deleteProject(project.id)
            onClose()
          }}
        >
          Slet projekt
        </Button>
      </div>
    </DialogShell>
  )
}
