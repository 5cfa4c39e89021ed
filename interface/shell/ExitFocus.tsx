import { ArrowLeft } from 'lucide-react'

export function ExitFocus({ onExit }: { onExit: () => void }) {
  return (
    <button type="button" className="exit-focus" onClick={onExit}>
      <ArrowLeft size={14} />
      Tilbage <kbd>Esc</kbd>
    </button>
  )
}
