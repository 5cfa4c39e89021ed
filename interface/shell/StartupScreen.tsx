import { useLayoutEffect, useRef, type CSSProperties } from 'react'
import { shimmerSpread } from '../kit/shimmer'
import { deferred } from './deferred'
import { continueStartupAnimations } from './startup'
import './startup.css'

// Only a failed load needs the button, so its code stays out of the start-up script.
const Button = deferred('Button', () => import('../kit/button').then((m) => m.Button))

export const failureTitle = 'Data kunne ikke åbnes sikkert'
export const failureNote = 'Den eksisterende database er bevaret. Ingen data er overskrevet.'
const loadingTitle = 'Indlæser'

/**
 * Shown while the workspace loads; `error` set means loading failed and nothing was written. The page
 * document paints the same markup before any script runs (index.html); this takes its place unseen.
 */
export function StartupScreen({ error, onRetry }: { error: string; onRetry: () => void }) {
  const screen = useRef<HTMLDivElement>(null)
  useLayoutEffect(() => {
    if (screen.current) continueStartupAnimations(screen.current)
  }, [error])
  return (
    <div className="startup" ref={screen}>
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
          {/* The shimmer runs on the style sheet alone, so the start-up needs no animation library. */}
          <p className="startup-title" style={{ '--spread': shimmerSpread(loadingTitle, 4) } as CSSProperties}>
            {loadingTitle}
          </p>
          <p className="startup-caption">Vestrand · Dit lokale arbejdsrum</p>
          <span className="startup-track" />
        </>
      )}
    </div>
  )
}
