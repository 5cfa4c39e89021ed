import { useState } from 'react'
import { useReducedMotionConfig, type Transition } from 'motion/react'
import { useKitSettings } from './settings'

// The curve of --ease-out, for tweened entries and exits.
export const easeOut = [0.16, 1, 0.3, 1] as const
export const easeInOut = [0.77, 0, 0.175, 1] as const

/**
 * The end of a blur that clears: blur(0px) while it animates, then no filter at all. A resting blur(0px) looks like
 * none, yet WebKit keeps a filter pass for the element and its layers in every composite of the window; with software
 * GL that pass cost a fifth of each frame of the intro's wave and a share of every frame of the dashboard's flip.
 */
export const blurCleared = { filter: 'blur(0px)', transitionEnd: { filter: 'none' } } as const

export const springPress = { type: 'spring', stiffness: 500, damping: 30, mass: 0.6 } as const satisfies Transition
export const springToggle = { type: 'spring', stiffness: 460, damping: 30, mass: 0.55 } as const satisfies Transition
export const springSettle = { type: 'spring', stiffness: 420, damping: 40, mass: 0.5 } as const satisfies Transition
export const springLayout = { type: 'spring', stiffness: 360, damping: 32, mass: 0.6 } as const satisfies Transition

/**
 * Whether the calling component runs its transitions with zero duration. A hook: call it while
 * rendering. The system preference is taken once, as the motion library reports it at the first
 * render; the animations setting is followed live.
 */
export function useMotionOff(): boolean {
  const reported = useReducedMotionConfig()
  const [reduced] = useState(() => reported === true)
  const { animations } = useKitSettings()
  return reduced || !animations
}
