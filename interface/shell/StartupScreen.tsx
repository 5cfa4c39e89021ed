import { Button } from '../kit/button'
import { ShimmerText } from '../kit/text-effects'
import './startup.css'

export const failureTitle = 'Data kunne ikke åbnes sikkert'
export const failureNote = 'Den eksisterende database er bevaret. Ingen data er overskrevet.'

/** Shown while the workspace loads; `error` set means loading failed and nothing was written. */
export function StartupScreen({ error, onRetry }: { error: string; onRetry: () => void }) {
  return (
    <div className="startup">
      <div className="brand-mark">
        <img className="official-logo" src="/vestrand-logo.png" alt="" />
      </div>
      {error ? (
        <>
          <h1>{failureTitle}</h1>
          <p>{error}</p>
          <p>{failureNote}</p>
          <Button onClick={onRetry}>Prøv igen</Button>
        </>
      ) : (
        <>
          <ShimmerText className="startup-title" duration={1.35} spread={4}>
            Indlæser
          </ShimmerText>
          <p className="startup-caption">Vestrand · Dit lokale arbejdsrum</p>
          <span className="startup-track" />
        </>
      )}
    </div>
  )
}
