import { useState, useSyncExternalStore } from 'react'

/** What the real control does when it replaces its stand-in: nothing, take the focus, or open at once. */
export type Arrival = 'none' | 'focus' | 'open'

const arrivalRank: Record<Arrival, number> = { none: 0, focus: 1, open: 2 }

/**
 * A control drawn many times over (a card's menu, a row's select, a column's button) is built only when the pointer
 * or the focus first comes near; until then a stand-in of the same look shows. Asked again, it keeps the strongest
 * arrival: a control's own press outranks the plain approach of the part around it that bubbles after it.
 */
export interface Approach {
  armed: () => boolean
  arrival: () => Arrival
  arm: (arrival?: Arrival) => void
  subscribe: (listener: () => void) => () => void
}

export function createApproach(): Approach {
  let armed = false
  let arrival: Arrival = 'none'
  const listeners = new Set<() => void>()
  return {
    armed: () => armed,
    arrival: () => arrival,
    arm: (next = 'none') => {
      const stronger = arrivalRank[next] > arrivalRank[arrival]
      if (armed && !stronger) return
      armed = true
      if (stronger) arrival = next
      listeners.forEach((listener) => listener())
    },
    subscribe: (listener) => {
      listeners.add(listener)
      return () => void listeners.delete(listener)
    },
  }
}

/** One part's approach, kept for its lifetime. */
export function useApproach(): Approach {
  return useState(createApproach)[0]
}

/** Whether the real control is built yet, and how it arrives; renders the caller again when either changes. */
export function useArmed(approach: Approach): { armed: boolean; arrival: Arrival } {
  const armed = useSyncExternalStore(approach.subscribe, approach.armed)
  const arrival = useSyncExternalStore(approach.subscribe, approach.arrival)
  return { armed, arrival }
}
