/** Least time the start-up screen stays once the workspace is stored, in ms. */
export const onboardedStartupMs = 650
export const firstRunStartupMs = 1250
/** The display font gets this long; a font that never settles must not hold the start-up screen forever. */
export const fontWaitLimitMs = 3000
export const displayFont = '500 16px "Cal Sans"'

export function startupDelay(onboarded: boolean): number {
  return onboarded ? onboardedStartupMs : firstRunStartupMs
}

/** Settles once the font has loaded, has failed, or the limit has passed; never rejects. */
export function waitForFont(
  fonts: Pick<FontFaceSet, 'load'> | undefined,
  font = displayFont,
  limitMs = fontWaitLimitMs,
): Promise<void> {
  if (!fonts) return Promise.resolve()
  return new Promise<void>((resolve) => {
    const timer = setTimeout(resolve, limitMs)
    const done = () => {
      clearTimeout(timer)
      resolve()
    }
    try {
      fonts.load(font).then(done, done)
    } catch {
      done()
    }
  })
}

export function delay(ms: number): Promise<void> {
  return new Promise((resolve) => setTimeout(resolve, Math.max(0, ms)))
}

// The start-up screen's endless animations, which the page document starts before any script runs.
const startupAnimations = ['startup-shimmer', 'startup-breathe']
const inheritedStarts = new Map<string, CSSNumberish>()

type Animated = { getAnimations?: (options?: { subtree?: boolean }) => Animation[] }

function namedAnimations(from: Animated, subtree: boolean): [string, Animation][] {
  const animations = from.getAnimations?.(subtree ? { subtree } : undefined) ?? []
  return animations.flatMap((animation) => {
    const name = (animation as Partial<CSSAnimation>).animationName
    return name && startupAnimations.includes(name) ? [[name, animation] as [string, Animation]] : []
  })
}

/** Notes when the page document's own start-up animations began; call before React replaces that markup. */
export function keepStartupAnimations(document: Animated): void {
  for (const [name, animation] of namedAnimations(document, false)) {
    if (animation.startTime !== null) inheritedStarts.set(name, animation.startTime)
  }
}

/** Puts the rendered start-up screen's animations in step with the ones it replaced, so the swap does not show. */
export function continueStartupAnimations(screen: Animated): void {
  for (const [name, animation] of namedAnimations(screen, true)) {
    const start = inheritedStarts.get(name)
    if (start !== undefined) animation.startTime = start
  }
}

/**
 * Starts fetching the display font once the page has loaded: not before, since a font still on its way
 * holds back the page's load event, and a font that never arrives would hold it for good.
 */
export function fetchDisplayFont(page: Pick<Window, 'addEventListener'> & { document: Pick<Document, 'readyState' | 'fonts'> }): void {
  const fetch = () => void page.document.fonts?.load(displayFont).catch(() => undefined)
  if (page.document.readyState === 'complete') fetch()
  else page.addEventListener('load', fetch, { once: true })
}
