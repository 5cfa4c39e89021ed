import { DialogShell } from '../kit/dialog'
import './palette.css'

/** The keys and what they do, in the order the dialog lists them, filled row by row into two columns. */
export const shortcutCells: readonly [keys: string, action: string][] = [
  ['N', 'Ny opgave'],
  ['Ctrl + K', 'Søg og kommandoer'],
  ['Ctrl + Z', 'Fortryd'],
  ['Ctrl + Shift + Z', 'Gentag'],
  ['Ctrl + D', 'Duplikér valgte'],
  ['Ctrl + C / V', 'Kopiér / indsæt'],
  ['Ctrl + A', 'Vælg alle opgaver'],
  ['Delete', 'Slet valgte'],
  ['F', 'Tilpas board'],
  ['Space + træk', 'Panorér'],
  ['Ctrl + hjul', 'Zoom'],
  ['Shift + træk', 'Markér flere'],
  ['Piletaster', 'Flyt valgte'],
  ['Esc', 'Luk / fravælg'],
]

/** A static card of the keyboard shortcuts; the keys themselves are handled elsewhere. */
export function ShortcutsDialog({ onClose }: { onClose: () => void }) {
  return (
    <DialogShell open onClose={onClose} title="Find dit flow med tastaturet" description="De små genveje, der gør en stor forskel.">
      <div className="shortcut-grid">
        {shortcutCells.map(([keys, action]) => (
          <div key={action}>
            <span>{action}</span>
            <kbd>{keys}</kbd>
          </div>
        ))}
      </div>
    </DialogShell>
  )
}
