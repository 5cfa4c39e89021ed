import { createContext, useCallback, useContext, useEffect, useId, useMemo, useRef, useState, type ComponentProps, type RefObject } from 'react'
import { Popover as PopoverPrimitive } from 'radix-ui'
import { cn } from './cn'
import './forms.css'
import { claimingEscape } from './escape'
import './overlays.css'

// The primitive takes a press outside whose mouse events a handler stopped as that handler's own and stays open.
const outsidePresses = new Set<(target: EventTarget | null) => void>()

/**
 * Closes every open popover, as a press outside them does: for a surface whose own handling of a press stops its
 * mouse events (the board's pans and card drags), so the popovers never see it. A popover whose own trigger or
 * content holds `target` is left to the press, as the primitive leaves it.
 */
export function pressOutsidePopovers(target: EventTarget | null): void {
  for (const close of [...outsidePresses]) close(target)
}

interface PopoverParts {
  /** Marks the popover's trigger and content, so a reported press can tell its own from one outside. */
  id: string
  /** Set while a reported press outside closes the popover: the focus then stays where the press left it, as after any press outside. */
  closedByPress: RefObject<boolean>
}

const Parts = createContext<PopoverParts | null>(null)

export function Popover({ open, defaultOpen = false, onOpenChange, ...props }: ComponentProps<typeof PopoverPrimitive.Root>) {
  // Held here as well, so a reported press can close a popover whose caller leaves its state to it.
  const [ownOpen, setOwnOpen] = useState(defaultOpen)
  const shown = open ?? ownOpen
  const changed = useRef(onOpenChange)
  changed.current = onOpenChange
  const closedByPress = useRef(false)
  const id = useId()
  const parts = useMemo(() => ({ id, closedByPress }), [id])
  const setShown = useCallback((next: boolean) => {
    setOwnOpen(next)
    changed.current?.(next)
  }, [])
  useEffect(() => {
    if (!shown) return
    closedByPress.current = false
    const close = (target: EventTarget | null) => {
      if (target instanceof Element && target.closest(`[data-popover-of="${id}"]`)) return
      closedByPress.current = true
      setShown(false)
    }
    outsidePresses.add(close)
    return () => {
      outsidePresses.delete(close)
    }
  }, [shown, setShown, id])
  return (
    <Parts.Provider value={parts}>
      <PopoverPrimitive.Root data-slot="popover" open={shown} onOpenChange={setShown} {...props} />
    </Parts.Provider>
  )
}

export function PopoverTrigger(props: ComponentProps<typeof PopoverPrimitive.Trigger>) {
  return <PopoverPrimitive.Trigger data-slot="popover-trigger" data-popover-of={useContext(Parts)?.id} {...props} />
}

/** Floating surface shared by popovers and dropdown menus; `menu-in` on open, gone at once on close. */
export const floatingSurface =
  'z-50 rounded-[10px] border border-[color:var(--forge-ring)] bg-[linear-gradient(to_right,var(--forge-from),var(--forge-to))] p-1.5 text-popover-foreground shadow-(--shadow-floating) outline-hidden animate-[menu-in_var(--duration-quick)_var(--ease-out)]'

/** Whether the focus has moved on to something else since the surface closed: its trigger must not take it back. */
export function focusMovedOn(surface: EventTarget | null): boolean {
  const active = document.activeElement
  return !!active && active !== document.body && !(surface instanceof Node && surface.contains(active))
}

export function PopoverContent({
  className,
  align = 'center',
  sideOffset = 4,
  onEscapeKeyDown,
  onCloseAutoFocus,
  ...props
}: ComponentProps<typeof PopoverPrimitive.Content>) {
  const parts = useContext(Parts)
  return (
    <PopoverPrimitive.Portal>
      <PopoverPrimitive.Content
        data-slot="popover-content"
        data-popover-of={parts?.id}
        align={align}
        sideOffset={sideOffset}
        className={cn(floatingSurface, 'w-72 origin-(--radix-popover-content-transform-origin)', className)}
        onEscapeKeyDown={claimingEscape(onEscapeKeyDown)}
        onCloseAutoFocus={(event) => {
          onCloseAutoFocus?.(event)
          // A surface that goes late (its animation still running) finds the focus in what a key opened meanwhile.
          if (!event.defaultPrevented && (parts?.closedByPress.current || focusMovedOn(event.currentTarget))) event.preventDefault()
        }}
        {...props}
      />
    </PopoverPrimitive.Portal>
  )
}
