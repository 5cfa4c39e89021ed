import { useState, useSyncExternalStore } from 'react'
import { useReducedMotionConfig, type Transition } from 'motion/react'

// The curve of --ease-out, for tweened entries and exits.
export const easeOut = [0.16, 1, 0.3, 1] as const
export const easeInOut = [0.77, 0, 0.175, 1] as const

export const springPress = { type: 'spring', stiffness: 500, damping: 30, mass: 0.6 } as const satisfies Transition
export const springToggle = { type: 'spring', stiffness: 460, damping: 30, mass: 0.55 } as const satisfies Transition
export const springSettle = { type: 'spring', stiffness: 420, damping: 40, mass: 0.5 } as const satisfies Transition
export const springLayout = { type: 'spring', stiffness: 360, damping: 32, mass: 0.6 } as const satisfies Transition

/** The rule itself: reduced motion wins; otherwise only a loaded workspace with animations off stops motion. */
export function isMotionOff(reducedMotion: boolean, animations: boolean | undefined): boolean {
  return reducedMotion || animations === false
}

// The shell puts `no-motion` on the root exactly while a loaded workspace has animations off.
function subscribeRootClass(notify: () => void): () => void {
  const observer = new MutationObserver(notify)
  observer.observe(document.documentElement, { attributes: true, attributeFilter: ['class'] })
  return () => observer.disconnect()
}

const animationsSetting = (): boolean | undefined =>
  document.documentElement.classList.contains('no-motion') ? false : undefined

const animationsBeforeLoad = (): boolean | undefined => undefined

/**
 * Whether the calling component runs its transitions with zero duration. A hook: call it while
 * rendering. The system preference is taken once, as the motion library reports it at the first
 * render; the animations setting is followed live.
 */
export function motionOff(): boolean {
  const reported = useReducedMotionConfig()
  const [reduced] = useState(() => reported === true)
  const animations = useSyncExternalStore(subscribeRootClass, animationsSetting, animationsBeforeLoad)
  return isMotionOff(reduced, animations)
}

/** `motionOff` under the name React's hook rules expect. */
export const useMotionOff = motionOff
