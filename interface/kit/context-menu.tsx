import {
  cloneElement,
  createContext,
  isValidElement,
  useCallback,
  useContext,
  useEffect,
  useId,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type KeyboardEvent as ReactKeyboardEvent,
  type MouseEvent as ReactMouseEvent,
  type PointerEvent as ReactPointerEvent,
  type ReactElement,
  type ReactNode,
  type Ref,
  type RefObject,
} from 'react'
import { createPortal, flushSync } from 'react-dom'
import { motion } from 'motion/react'
import { FocusScope } from 'radix-ui/internal'
import { cn } from './cn'
import { easeOut, springLayout, useMotionOff } from './motion'
import { pageScale } from './page-scale'
import { scrollCloser } from './scroll-closer'
import {
  beyondTolerance,
  keyboardAnchor,
  longPressMs,
  menuKeyTarget,
  openClip,
  placeMenu,
  revealClip,
  revealOrigin,
  typeAheadMatch,
  typeAheadResetMs,
  type Point,
} from './context-menu-geometry'
import { inContextMenu, noteMenuReturn } from './context-menu-panel'
import { focusPlace, focusSuccessor, type FocusPlace } from './focus-successor'
import './context-menu.css'

export type ContextMenuModality = 'pointer' | 'touch' | 'keyboard'

interface MenuState {
  open: boolean
  point: Point
  modality: ContextMenuModality
  invocation: number
  menuId: string
  triggerRef: RefObject<HTMLElement | null>
  panelRef: RefObject<HTMLDivElement | null>
  activeId: string | null
  setActiveId: (id: string | null) => void
  reduce: boolean
  setOpen: (open: boolean) => void
  openAt: (point: Point, modality: ContextMenuModality) => void
  /** Focus to the home around the trigger, once an entry has deleted what the menu was opened on. */
  focusHomeIfGone: () => void
  /** Where the focus goes back to: the control inside the trigger that had it (a card cannot hold it for its checkbox), else the trigger. */
  returnTo: () => HTMLElement | null
}

const MenuContext = createContext<MenuState | null>(null)

function useMenu(part: string): MenuState {
  const menu = useContext(MenuContext)
  if (!menu) throw new Error(`${part} must be used within <ContextMenu>`)
  return menu
}

export interface ContextMenuProps {
  children?: ReactNode
  open?: boolean
  defaultOpen?: boolean
  onOpenChange?: (open: boolean) => void
  className?: string
}

export function ContextMenu({ children, open: openProp, defaultOpen = false, onOpenChange, className }: ContextMenuProps) {
  const [ownOpen, setOwnOpen] = useState(defaultOpen)
  const [point, setPoint] = useState<Point>({ x: 0, y: 0 })
  const [modality, setModality] = useState<ContextMenuModality>('pointer')
  const [invocation, setInvocation] = useState(0)
  const [activeId, setActiveId] = useState<string | null>(null)
  const menuId = useId()
  const triggerRef = useRef<HTMLElement | null>(null)
  // The element that had the focus when the menu opened.
  const openerRef = useRef<HTMLElement | null>(null)
  const panelRef = useRef<HTMLDivElement | null>(null)
  const reduce = useMotionOff()
  const controlled = openProp !== undefined
  const open = controlled ? openProp : ownOpen

  const changeRef = useRef(onOpenChange)
  changeRef.current = onOpenChange

  const setOpen = useCallback(
    (value: boolean) => {
      if (!controlled) setOwnOpen(value)
      changeRef.current?.(value)
      if (!value) setActiveId(null)
    },
    [controlled],
  )

  const placeRef = useRef<FocusPlace>(focusPlace(null))
  const openAt = useCallback(
    (at: Point, how: ContextMenuModality) => {
      openerRef.current = document.activeElement instanceof HTMLElement ? document.activeElement : null
      placeRef.current = focusPlace(triggerRef.current)
      setPoint(at)
      setModality(how)
      setInvocation((n) => n + 1)
      setActiveId(null)
      setOpen(true)
    },
    [setOpen],
  )

  // While open: a press outside the panel, a window resize or a scroll of the document closes.
  useEffect(() => {
    if (!open) return
    const press = (event: PointerEvent) => {
      const panel = panelRef.current
      if (panel && event.target instanceof Node && panel.contains(event.target)) return
      setOpen(false)
    }
    const close = () => setOpen(false)
    const scrolls = scrollCloser(document.documentElement)
    const scrolled = () => {
      if (scrolls.closes()) setOpen(false)
    }
    window.addEventListener('pointerdown', press, true)
    window.addEventListener('resize', close)
    window.addEventListener('scroll', scrolled)
    return () => {
      scrolls.stop()
      window.removeEventListener('pointerdown', press, true)
      window.removeEventListener('resize', close)
      window.removeEventListener('scroll', scrolled)
    }
  }, [open, setOpen])

  const focusHomeIfGone = useCallback(() => {
    const active = document.activeElement
    if (!triggerRef.current?.isConnected && (!active || active === document.body)) focusSuccessor(placeRef.current)
  }, [])

  const returnTo = useCallback(() => {
    const trigger = triggerRef.current
    const opener = openerRef.current
    return opener?.isConnected && trigger?.contains(opener) ? opener : trigger
  }, [])

  const state = useMemo<MenuState>(
    () => ({ open, point, modality, invocation, menuId, triggerRef, panelRef, activeId, setActiveId, reduce, setOpen, openAt, focusHomeIfGone, returnTo }),
    [open, point, modality, invocation, menuId, activeId, reduce, setOpen, openAt, focusHomeIfGone, returnTo],
  )

  return (
    <MenuContext.Provider value={state}>
      <div className={className} style={{ display: 'contents' }}>
        {children}
      </div>
    </MenuContext.Provider>
  )
}

function setRef<T>(ref: Ref<T> | undefined, value: T) {
  if (typeof ref === 'function') ref(value)
  else if (ref) ref.current = value
}

// A press that an inner trigger has started a long-press for; enclosing triggers leave it alone.
const claimedPresses = new WeakSet<Event>()

function fromMenuPanel(event: { target: EventTarget }): boolean {
  // Events inside an open panel bubble through the React tree to the triggers around it; they are the panel's own.
  return inContextMenu(event.target)
}

type TriggerChildProps = {
  ref?: Ref<HTMLElement>
  className?: string
  onContextMenu?: (event: ReactMouseEvent<HTMLElement>) => void
  onPointerDown?: (event: ReactPointerEvent<HTMLElement>) => void
  onPointerMove?: (event: ReactPointerEvent<HTMLElement>) => void
  onPointerUp?: (event: ReactPointerEvent<HTMLElement>) => void
  onPointerCancel?: (event: ReactPointerEvent<HTMLElement>) => void
  onKeyDown?: (event: ReactKeyboardEvent<HTMLElement>) => void
  role?: string
}

/** Whether a trigger element may carry the menu's open state: a button, a component, or an element with a role of its own. */
export function triggerShowsState(type: unknown, role: string | undefined): boolean {
  if (typeof type !== 'string') return true
  return type === 'button' || (role !== undefined && role !== '' && role !== 'none' && role !== 'presentation' && role !== 'generic')
}

export interface ContextMenuTriggerProps {
  children: ReactElement
  disabled?: boolean
  className?: string
}

export function ContextMenuTrigger({ children, disabled = false, className }: ContextMenuTriggerProps) {
  const menu = useMenu('ContextMenuTrigger')
  if (!isValidElement<TriggerChildProps>(children)) throw new Error('<ContextMenuTrigger> requires a single React element')
  const own = children.props
  const elementRef = useRef<HTMLElement | null>(null)
  const press = useRef<{ timer: ReturnType<typeof setTimeout> | null; start: Point }>({ timer: null, start: { x: 0, y: 0 } })

  const cancelPress = () => {
    if (press.current.timer !== null) clearTimeout(press.current.timer)
    press.current.timer = null
  }
  const giveSelectionBack = () => {
    const el = elementRef.current
    if (!el) return
    el.style.removeProperty('user-select')
    el.style.removeProperty('-webkit-user-select')
  }

  useEffect(
    () => () => {
      cancelPress()
      giveSelectionBack()
    },
    [],
  )

  const { openAt, triggerRef } = menu
  const ref = useCallback(
    (node: HTMLElement | null) => {
      elementRef.current = node
      if (node) triggerRef.current = node
      setRef(own.ref, node)
    },
    [own.ref, triggerRef],
  )

  const props: TriggerChildProps & Record<string, unknown> = {
    ref,
    'aria-haspopup': 'menu',
    ...(triggerShowsState(children.type, own.role) && { 'aria-expanded': menu.open, 'aria-controls': menu.open ? menu.menuId : undefined }),
    className: cn(own.className, className, '[-webkit-touch-callout:none] pointer-coarse:select-none'),
    onContextMenu: (event) => {
      own.onContextMenu?.(event)
      if (event.defaultPrevented || disabled || fromMenuPanel(event)) return
      event.preventDefault()
      cancelPress()
      giveSelectionBack()
      openAt({ x: event.clientX, y: event.clientY }, 'pointer')
    },
    onPointerDown: (event) => {
      own.onPointerDown?.(event)
      if (event.defaultPrevented || disabled || fromMenuPanel(event)) return
      if (event.pointerType !== 'touch' && event.pointerType !== 'pen') return
      if (claimedPresses.has(event.nativeEvent)) return
      claimedPresses.add(event.nativeEvent)
      giveSelectionBack()
      const el = event.currentTarget
      el.style.setProperty('user-select', 'none')
      el.style.setProperty('-webkit-user-select', 'none')
      cancelPress()
      const start = { x: event.clientX, y: event.clientY }
      press.current.start = start
      press.current.timer = setTimeout(() => {
        press.current.timer = null
        openAt(start, 'touch')
      }, longPressMs)
    },
    onPointerMove: (event) => {
      own.onPointerMove?.(event)
      if (press.current.timer !== null && beyondTolerance(press.current.start, { x: event.clientX, y: event.clientY })) {
        cancelPress()
      }
    },
    onPointerUp: (event) => {
      own.onPointerUp?.(event)
      cancelPress()
      giveSelectionBack()
    },
    onPointerCancel: (event) => {
      own.onPointerCancel?.(event)
      cancelPress()
      giveSelectionBack()
    },
    onKeyDown: (event) => {
      own.onKeyDown?.(event)
      if (event.defaultPrevented || disabled || fromMenuPanel(event)) return
      if (event.key !== 'ContextMenu' && !(event.key === 'F10' && event.shiftKey)) return
      event.preventDefault()
      const rect = event.currentTarget.getBoundingClientRect()
      openAt(keyboardAnchor(rect), 'keyboard')
    },
  }
  return cloneElement(children, props)
}

export interface ContextMenuContentProps {
  children?: ReactNode
  className?: string
  ariaLabel?: string
}

export function ContextMenuContent({ children, className, ariaLabel = 'Context menu' }: ContextMenuContentProps) {
  const menu = useMenu('ContextMenuContent')
  const { open, point, modality, invocation, reduce, panelRef, setOpen, returnTo } = menu
  // A panel first mounted by its own opening is drawn and placed at once.
  const [mounted, setMounted] = useState(open)
  const [place, setPlace] = useState<Point>({ x: 0, y: 0 })
  const [started, setStarted] = useState(false)
  // The shadow stays from an opening until its closing animation has run: an unseen filter layer is redrawn on every frame.
  const [shadowed, setShadowed] = useState(open)
  const revealWindow = useRef(openClip)
  const running = useRef<Animation | null>(null)
  const typed = useRef<{ prefix: string; timer: ReturnType<typeof setTimeout> | null }>({ prefix: '', timer: null })

  useEffect(() => {
    setMounted(true)
    const typing = typed.current
    return () => {
      if (typing.timer !== null) clearTimeout(typing.timer)
      running.current?.cancel()
    }
  }, [])

  const instant = reduce || modality === 'keyboard'

  // Place the panel and show the small reveal window before the frame is painted.
  useLayoutEffect(() => {
    const panel = panelRef.current
    if (!open || !panel) return
    panel.dataset.invocation = String(invocation)
    const scale = pageScale()
    const rect = panel.getBoundingClientRect()
    const size = { width: rect.width / scale, height: rect.height / scale }
    const at = { x: point.x / scale, y: point.y / scale }
    const placed = placeMenu(at, size, { width: window.innerWidth / scale, height: window.innerHeight / scale })
    setPlace(placed)
    revealWindow.current = revealClip(revealOrigin(at, placed, size), size)
    running.current?.cancel()
    running.current = null
    panel.style.opacity = '0'
    panel.style.clipPath = instant ? openClip : revealWindow.current
    setStarted(false)
    if (instant) {
      setStarted(true)
      return
    }
    let second = 0
    const first = requestAnimationFrame(() => {
      second = requestAnimationFrame(() => setStarted(true))
    })
    return () => {
      cancelAnimationFrame(first)
      cancelAnimationFrame(second)
    }
  }, [open, invocation, point, instant, panelRef])

  // Reveal once started; closing plays the same timing backwards into the origin.
  useLayoutEffect(() => {
    const panel = panelRef.current
    if (!panel || (open && !started)) return
    const target = open
      ? { opacity: 1, clipPath: openClip }
      : { opacity: 0, clipPath: instant ? openClip : revealWindow.current }
    const animation = reveal(panel, running.current, target, modality === 'keyboard' ? 0 : reduce ? 100 : 300)
    running.current = animation
    if (open) {
      setShadowed(true)
      return
    }
    if (!animation) {
      setShadowed(false)
      return
    }
    let current = true
    // A reopening cancels the animation, which rejects; the menu is open then and keeps its shadow.
    animation.finished.then(
      () => current && setShadowed(false),
      () => undefined,
    )
    return () => {
      current = false
    }
  }, [open, started, instant, modality, reduce, panelRef])

  // A dialog or panel opened from an entry goes back where Escape would.
  useLayoutEffect(() => {
    if (panelRef.current) noteMenuReturn(panelRef.current, returnTo)
  }, [mounted, panelRef, returnTo])

  // One frame after opening the first enabled entry takes the focus.
  useEffect(() => {
    if (!open) return
    const frame = requestAnimationFrame(() => {
      enabledItems(panelRef.current)[0]?.focus({ preventScroll: true })
    })
    return () => cancelAnimationFrame(frame)
  }, [open, invocation, panelRef])

  const onKeyDown = (event: ReactKeyboardEvent<HTMLDivElement>) => {
    const items = enabledItems(panelRef.current)
    const current = items.findIndex((item) => item === document.activeElement)
    if (event.key === 'Escape') {
      event.preventDefault()
      setOpen(false)
      returnTo()?.focus({ preventScroll: true })
      return
    }
    if (event.key === 'Tab') {
      setOpen(false)
      return
    }
    // An entry that is a radio (a colour swatch) is chosen by Enter or Space only, never by an arrow passing over it.
    const radio = current >= 0 && items[current] instanceof HTMLInputElement
    if (radio && event.key === 'Enter') {
      event.preventDefault()
      items[current].click()
      return
    }
    const key = radio && event.key === 'ArrowLeft' ? 'ArrowUp' : radio && event.key === 'ArrowRight' ? 'ArrowDown' : event.key
    if (['ArrowDown', 'ArrowUp', 'Home', 'End'].includes(key)) {
      event.preventDefault()
      const target = menuKeyTarget(key, current, items.length)
      if (target !== null) items[target].focus({ preventScroll: true })
      return
    }
    if (event.key.length !== 1 || event.ctrlKey || event.metaKey || event.altKey) return
    const state = typed.current
    // A space only continues a prefix; on its own it activates the focused entry.
    if (event.key === ' ' && !state.prefix) return
    if (event.key === ' ') event.preventDefault()
    state.prefix += event.key.toLowerCase()
    if (state.timer !== null) clearTimeout(state.timer)
    state.timer = setTimeout(() => {
      state.prefix = ''
      state.timer = null
    }, typeAheadResetMs)
    const match = typeAheadMatch(items.map(itemText), state.prefix)
    if (match >= 0) items[match].focus({ preventScroll: true })
  }

  if (!mounted) return null

  return createPortal(
    <div
      data-context-menu-portal=""
      aria-hidden={open ? undefined : true}
      inert={!open}
      style={{
        position: 'fixed',
        left: place.x,
        top: place.y,
        zIndex: 100,
        filter: open || shadowed ? 'drop-shadow(0 18px 28px rgb(0 0 0 / 0.2))' : undefined,
        pointerEvents: open ? 'auto' : 'none',
      }}
    >
      <div
        ref={panelRef}
        id={menu.menuId}
        role="menu"
        aria-label={ariaLabel}
        tabIndex={-1}
        data-morph-ready={open && started ? 'true' : 'false'}
        data-invocation={invocation}
        className={cn(
          'min-w-[224px] overflow-hidden rounded-xl border border-border bg-card p-[6px] text-foreground outline-none',
          className,
        )}
        style={initialLook}
        onKeyDown={onKeyDown}
        onContextMenu={(event) => event.preventDefault()}
      >
        {children}
      </div>
      {/* While open, a modal dialog's focus trap rests, so the menu keeps the focus it takes. */}
      {open && <FocusScope.Root onMountAutoFocus={keepFocus} onUnmountAutoFocus={keepFocus} />}
    </div>,
    document.body,
  )
}

const keepFocus = (event: Event) => event.preventDefault()


/** Commits the end look and animates to it from whatever is showing now, so an interrupted reveal turns smoothly. */
function reveal(
  panel: HTMLElement,
  previous: Animation | null,
  target: { opacity: number; clipPath: string },
  ms: number,
): Animation | null {
  const now = getComputedStyle(panel)
  const from = { opacity: now.opacity, clipPath: now.clipPath }
  previous?.cancel()
  panel.style.opacity = String(target.opacity)
  panel.style.clipPath = target.clipPath
  if (ms === 0 || typeof panel.animate !== 'function') return null
  return panel.animate([from, { opacity: String(target.opacity), clipPath: target.clipPath }], {
    duration: ms,
    easing: `cubic-bezier(${easeOut.join(', ')})`,
  })
}

// Never changed by React after the first render; the reveal animations own these two properties.
const initialLook = { opacity: 0, clipPath: openClip }

function enabledItems(panel: HTMLElement | null): (HTMLButtonElement | HTMLInputElement)[] {
  if (!panel) return []
  return Array.from(panel.querySelectorAll<HTMLButtonElement | HTMLInputElement>('[data-context-menu-item]:not(:disabled)'))
}

function itemText(item: HTMLElement): string {
  return item.dataset.label ?? item.textContent ?? ''
}

export interface ContextMenuItemProps {
  children?: ReactNode
  onSelect?: () => void
  disabled?: boolean
  closeOnSelect?: boolean
  tone?: 'default' | 'destructive'
  inset?: boolean
  className?: string
  textValue?: string
  role?: 'menuitem' | 'menuitemcheckbox' | 'menuitemradio'
  ariaChecked?: boolean
}

export function ContextMenuItem({
  children,
  onSelect,
  disabled = false,
  closeOnSelect = true,
  tone = 'default',
  inset = false,
  className,
  textValue,
  role = 'menuitem',
  ariaChecked,
}: ContextMenuItemProps) {
  const menu = useMenu('ContextMenuItem')
  const id = useId()
  const active = menu.open && menu.activeId === id
  return (
    <button
      type="button"
      id={id}
      role={role}
      aria-checked={role === 'menuitem' ? undefined : ariaChecked}
      disabled={disabled}
      tabIndex={-1}
      data-context-menu-item="true"
      data-disabled={disabled ? 'true' : undefined}
      data-label={textValue}
      className={cn(
        'relative isolate flex w-full items-center gap-[10px] rounded-lg px-[10px] py-2 text-left text-[13px] outline-none select-none',
        'focus-visible:ring-2 focus-visible:ring-foreground/15 disabled:pointer-events-none disabled:opacity-40',
        tone === 'destructive' ? 'text-destructive' : 'text-foreground',
        inset && 'pl-8',
        className,
      )}
      onFocus={() => menu.setActiveId(id)}
      onPointerMove={(event) => {
        if (disabled || event.pointerType === 'touch') return
        if (document.activeElement !== event.currentTarget) event.currentTarget.focus({ preventScroll: true })
      }}
      onClick={() => {
        if (disabled) return
        // Run while the menu is open and the entry focused, so a dialog or panel it opens notes the trigger as its opener.
        flushSync(() => onSelect?.())
        if (closeOnSelect) menu.setOpen(false)
        // An entry that deleted what the menu was opened on (a card) took the focus with it; it goes on, not to the page.
        menu.focusHomeIfGone()
      }}
    >
      {active && (
        <motion.span
          aria-hidden
          layoutId={`${menu.menuId}-active`}
          className={cn(
            'pointer-events-none absolute inset-0 -z-10 rounded-[inherit]',
            tone === 'destructive' ? 'bg-destructive/10' : 'bg-foreground/[6.5%]',
          )}
          transition={menu.reduce ? { duration: 0 } : springLayout}
        />
      )}
      {children}
    </button>
  )
}

export function ContextMenuLabel({ children, inset = false, className }: { children?: ReactNode; inset?: boolean; className?: string }) {
  return (
    <div
      className={cn(
        'px-[10px] pt-[6px] pb-1 text-[10px] font-semibold tracking-[0.12em] text-muted-foreground uppercase',
        inset && 'pl-8',
        className,
      )}
    >
      {children}
    </div>
  )
}

export function ContextMenuSeparator({ className }: { className?: string }) {
  return <div role="separator" className={cn('-mx-1 my-1 h-px border-0 bg-border', className)} />
}
