import type { FormEvent } from 'react'
import { Button } from '../kit/button'
import { AccentColorSelector } from '../kit/color-selector'
import { DialogShell } from '../kit/dialog'
import { Input } from '../kit/input'

export interface FolderFormProps {
  title: string
  submitLabel: string
  name: string
  color: string
  onName: (name: string) => void
  onColor: (color: string) => void
  /** Receives the trimmed name; never called with a name of blanks. */
  onSubmit: (name: string) => void
  onClose: () => void
}

/** The new-folder and rename dialogs: the same name field and colour choice under their own title and button. */
export function FolderDialog({ title, submitLabel, name, color, onName, onColor, onSubmit, onClose }: FolderFormProps) {
  const submit = (event: FormEvent) => {
    event.preventDefault()
    const trimmed = name.trim()
    if (trimmed) onSubmit(trimmed)
  }
  return (
    // The dialog focuses its first field itself; the field's own autofocus would come first and hide the opener.
    <DialogShell open onClose={onClose} title={title}>
      <form className="dialog-form" onSubmit={submit}>
        <Input
          className="folder-name-input"
          aria-label="Mappenavn"
          maxLength={100}
          required
          value={name}
          onChange={(event) => onName(event.target.value)}
        />
        <AccentColorSelector label="Mappefarve" value={color} onChange={onColor} />
        <Button type="submit">{submitLabel}</Button>
      </form>
    </DialogShell>
  )
}
