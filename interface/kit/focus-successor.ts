import { useEffect, useLayoutEffect, useRef, type RefObject } from 'react'

/** The attribute that marks an element as one item of a list, its value the item's key (unique on the page). */
export const focusItem = 'data-focus-item'

const tabbable = 'button:not([disabled]), input:not([disabled]), select:not([disabled]), textarea:not([disabled]), a[href], [tabindex]:not([tabindex="-1"])'

// A quoted attribute value for a selector (CSS.escape is missing from some test environments).
const quoted = (value: string) => `"${value.replace(/["\\]/g, '\\$&')}"`

// An item that left while it held the focus, or had opened what held it, and the element that took its place.
const successors = new WeakMap<Element, Element | null>()

/** The item after `key` in the old order that is still there, else the nearest one before it; null when none is left. */
export function successorKey(before: readonly string[], after: readonly string[], key: string): string | null {
  const kept = new Set(after)
  const at = before.indexOf(key)
  if (at < 0) return null
  for (let i = at + 1; i < before.length; i++) if (kept.has(before[i])) return before[i]
  for (let i = at - 1; i >= 0; i--) if (kept.has(before[i])) return before[i]
  return null
}

/**
 * What takes the focus for a control whose list item has left the page: the control of the same name in the item
 * that took its place (the next card's "Projektmenu" for the gone card's), else that item's first control.
 */
export function standIn(control: Element | null): HTMLElement | null {
  let item: Element | null | undefined = control?.closest(`[${focusItem}]`)
  // The item that took the place may have left in turn; one still playing its exit has left all the same.
  for (let depth = 0; depth < 16 && item && (!item.isConnected || successors.has(item)); depth++) item = successors.get(item)
  if (!item?.isConnected) return null
  const name = control?.getAttribute('aria-label')
  const same = name ? item.querySelector(`[aria-label=${quoted(name)}]`) : null
  const target = same ?? (item.matches(tabbable) ? item : item.querySelector(tabbable))
  return target instanceof HTMLElement ? target : null
}

const lost = () => !document.activeElement || document.activeElement === document.body

// Marks an area (the board) that picks the focus's new place by its own rule, not by list order.
const focusArea = 'data-focus-area'

type Last = { item: Element; at: { x: number; y: number } } | null
/** An area's rule: what takes the focus, given the item last focused in the area and where it was then. */
export type AreaRule = (area: HTMLElement, last: Last) => HTMLElement | null
const areaRules = new WeakMap<Element, () => HTMLElement | null>()

export const centre = (element: Element) => {
  const rect = element.getBoundingClientRect()
  return { x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 }
}

/** Where the focus was: the control that had it and the area around it, noted while both are still on the page. */
export type FocusPlace = { control: HTMLElement | null; area: Element | null }

export function focusPlace(control: HTMLElement | null): FocusPlace {
  return { control, area: control?.closest(`[${focusArea}]`) ?? null }
}

/** Focuses what stands in for a control that has left: its list item's successor, else its area's pick; true when found. */
export function focusSuccessor({ control, area }: FocusPlace): boolean {
  const successor = standIn(control)
  const picked = successor ?? (area?.isConnected ? areaRules.get(area)?.() : null)
  // A list brings its successor into view; the board keeps its pan.
  picked?.focus({ preventScroll: !successor })
  return !!picked
}

/** Makes `ref`'s element an area where `rule` picks the stand-in, from the last focused of its `items` (a selector). */
export function useFocusArea(ref: RefObject<HTMLElement | null>, items: string, rule: AreaRule): void {
  useEffect(() => {
    const area = ref.current
    if (!area) return
    let last: Last = null
    const onFocusIn = (event: FocusEvent) => {
      if (event.target instanceof Element && event.target.matches(items)) last = { item: event.target, at: centre(event.target) }
    }
    area.setAttribute(focusArea, '')
    area.addEventListener('focusin', onFocusIn)
    areaRules.set(area, () => rule(area, last))
    return () => {
      area.removeEventListener('focusin', onFocusIn)
      areaRules.delete(area)
    }
  }, [ref, items, rule])
}

// The heading of the screen shown now (the open project's title): a focus lost with the screen before goes there.
let screenHeading: HTMLElement | null = null

/** Focuses the shown screen's heading, for a focus whose control left with the screen before; true when there is one. */
export function focusScreenHeading(): boolean {
  if (!screenHeading?.isConnected) return false
  screenHeading.focus({ preventScroll: true })
  return document.activeElement === screenHeading
}

/**
 * Makes `ref`'s element (focusable by script, tabIndex -1) the heading of the screen shown now. When the screen comes,
 * or shows another `subject`, and the focus was lost with the control that had it, the heading takes it: a screen
 * reader reads the new screen's name and the next Tab goes on inside it. A focus still on a living control stays.
 */
export function useScreenHeading(ref: RefObject<HTMLElement | null>, subject: unknown): void {
  useLayoutEffect(() => {
    const heading = ref.current
    if (!heading) return
    screenHeading = heading
    if (lost()) focusScreenHeading()
    return () => {
      if (screenHeading === heading) screenHeading = null
    }
  }, [ref, subject])
}

/**
 * Keeps the keyboard in a list whose items can leave it (deleted, archived, filtered out by an edit): when the item
 * that last held the focus leaves, the focus goes to the next item, else the one before, else `fallback`. A dialog or
 * menu opened from the item and still closing hands the focus there itself (through `focusSuccessor`).
 * `keys` are all the list's keys in order, drawn or not, so a row scrolled out of a windowed list has not left.
 */
export function useFocusSuccessor(keys: readonly string[], fallback?: () => HTMLElement | null): void {
  const last = useRef<{ item: Element; control: HTMLElement } | null>(null)
  const shown = useRef(keys)
  const latestFallback = useRef(fallback)
  latestFallback.current = fallback

  useEffect(() => {
    const onFocusIn = (event: FocusEvent) => {
      const control = event.target instanceof HTMLElement ? event.target : null
      const item = control?.closest(`[${focusItem}]`)
      if (item && control && shown.current.includes(item.getAttribute(focusItem)!)) last.current = { item, control }
    }
    document.addEventListener('focusin', onFocusIn)
    return () => document.removeEventListener('focusin', onFocusIn)
  }, [])

  useLayoutEffect(() => {
    const before = shown.current
    shown.current = keys
    const gone = last.current
    if (!gone || before === keys) return
    const key = gone.item.getAttribute(focusItem)!
    if (keys.includes(key)) return
    const next = successorKey(before, keys, key)
    const successor = (next === null ? null : document.querySelector(`[${focusItem}=${quoted(next)}]`)) ?? latestFallback.current?.() ?? null
    successors.set(gone.item, successor)
    last.current = successor?.hasAttribute(focusItem) ? { item: successor, control: gone.control } : null
    // The focus goes on from a gone item, or from one that stays on the page only for its exit animation.
    if (lost() || gone.item.contains(document.activeElement)) focusSuccessor({ control: gone.control, area: null })
  }, [keys])
}
