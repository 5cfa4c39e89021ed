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
