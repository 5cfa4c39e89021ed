import { useState, useSyncExternalStore } from 'react'

/** What the real control does when it replaces its stand-in: nothing, take the focus, or open at once. */
export type Arrival = 'none' | 'focus' | 'open'

const arrivalRank: Record<Arrival, number> = { none: 0, focus: 1, open: 2 }

/**
 * A control drawn many times over (a card's menu, a row's select, a column's button) is built only when the pointer
 * or the focus first comes near; until then a stand-in of the same look shows. Asked again, it keeps the strongest
 * arrival: a control's own press outranks the plain approach of the part around it that bubbles after it.
 *
 * Building replaces the stand-in's element, and a press on a removed element reaches nothing: its click is lost. So a
 * plain approach or a focus is carried out only when no press is under way, after the click that ends it; a pointer
 * that comes with its press in one input (no move before it) enters first, so a plain approach also waits for the
 * next task, which lets that press arrive. Only `open`, the stand-in's own answer to a press, builds at once.
 */
export interface Approach {
  armed: () => boolean
  arrival: () => Arrival
  arm: (arrival?: Arrival) => void
  subscribe: (listener: () => void) => () => void
}

/** How an owner replaces its stand-in: `build` renders the real control; the owner may hand the focus over around it. */
export type Swap = (build: () => void) => void

const plainSwap: Swap = (build) => build()

export function createApproach(swap: Swap = plainSwap): Approach {
  if (typeof window !== 'undefined') watchPresses()
  let armed = false
  let arrival: Arrival = 'none'
  const listeners = new Set<() => void>()
  const stronger = (next: Arrival) => !armed || arrivalRank[next] > arrivalRank[arrival]
  const apply = (next: Arrival) => {
    if (!stronger(next)) return
    swap(() => {
      if (!stronger(next)) return
      if (arrivalRank[next] > arrivalRank[arrival]) arrival = next
      armed = true
      listeners.forEach((listener) => listener())
    })
  }
  return {
    armed: () => armed,
    arrival: () => arrival,
    arm: (next = 'none') => {
      if (!stronger(next)) return
      if (next === 'open') apply(next)
      else whenUnpressed(() => apply(next), next === 'none')
    },
    subscribe: (listener) => {
      listeners.add(listener)
      return () => void listeners.delete(listener)
    },
  }
}

// A pointer press from its pointerdown until the click that follows its release has been dispatched.
let pressing = false
let watching = false
const waiting: (() => void)[] = []

/** Runs `run` in a task of its own: after the rest of the input being dispatched now (a click follows its release in the same task). */
function nextTask(run: () => void): void {
  // Not a timer: a test's paused clock holds timers, and a control must still be built under it.
  const channel = new MessageChannel()
  channel.port1.onmessage = () => {
    channel.port1.close()
    run()
  }
  channel.port2.postMessage(null)
}

function pressEnded(): void {
  if (!pressing) return
  pressing = false
  for (const run of waiting.splice(0)) {
    // A press may begin again within what runs: the rest waits for that one.
    if (pressing) waiting.push(run)
    else run()
  }
}

function watchPresses(): void {
  if (watching) return
  watching = true
  window.addEventListener('pointerdown', () => (pressing = true), true)
  const release = () => nextTask(pressEnded)
  window.addEventListener('pointerup', release, true)
  window.addEventListener('pointercancel', release, true)
  // A press that became a drag may end without either of those.
  window.addEventListener('dragend', release, true)
  window.addEventListener('blur', release)
}

/** Runs `run` once no press is under way: at once (or, with `later`, in the next task), else after the press. */
function whenUnpressed(run: () => void, later: boolean): void {
  watchPresses()
  const go = () => (pressing ? waiting.push(run) : run())
  if (later) nextTask(go)
  else go()
}

/** One part's approach, kept for its lifetime; `swap` as in `createApproach`. */
export function useApproach(swap?: Swap): Approach {
  return useState(() => createApproach(swap))[0]
}

/** Whether the real control is built yet, and how it arrives; renders the caller again when either changes. */
export function useArmed(approach: Approach): { armed: boolean; arrival: Arrival } {
  const armed = useSyncExternalStore(approach.subscribe, approach.armed)
  const arrival = useSyncExternalStore(approach.subscribe, approach.arrival)
  return { armed, arrival }
}
