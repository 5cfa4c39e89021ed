import { createContext, useCallback, useContext, useEffect, useRef, useState, type ComponentProps, type RefObject } from 'react'
import { Popover as PopoverPrimitive } from 'radix-ui'
import { cn } from './cn'
import './forms.css'
import { claimingEscape } from './escape'
import './overlays.css'

// The primitive takes a press outside whose mouse events a handler stopped as that handler's own and stays open.
const outsidePresses = new Set<() => void>()

/**
 * Closes every open popover, as a press outside them does: for a surface whose own handling of a press stops its
 * mouse events (the board's pane pans and zooms), so the popovers never see it.
 */
export function pressOutsidePopovers(): void {
  for (const close of [...outsidePresses]) close()
}

// Set while a reported press outside closes the popover: the focus then stays where the press left it, as after any press outside.
const ClosedByPress = createContext<RefObject<boolean> | null>(null)

export function Popover({ open, defaultOpen = false, onOpenChange, ...props }: ComponentProps<typeof PopoverPrimitive.Root>) {
  // Held here as well, so a reported press can close a popover whose caller leaves its state to it.
  const [ownOpen, setOwnOpen] = useState(defaultOpen)
  const shown = open ?? ownOpen
  const changed = useRef(onOpenChange)
  changed.current = onOpenChange
  const closedByPress = useRef(false)
  const setShown = useCallback((next: boolean) => {
    setOwnOpen(next)
    changed.current?.(next)
  }, [])
  useEffect(() => {
    if (!shown) return
    closedByPress.current = false
    const close = () => {
      closedByPress.current = true
      setShown(false)
    }
    outsidePresses.add(close)
    return () => {
      outsidePresses.delete(close)
    }
  }, [shown, setShown])
  return (
    <ClosedByPress.Provider value={closedByPress}>
      <PopoverPrimitive.Root data-slot="popover" open={shown} onOpenChange={setShown} {...props} />
    </ClosedByPress.Provider>
  )
}

export function PopoverTrigger(props: ComponentProps<typeof PopoverPrimitive.Trigger>) {
  return <PopoverPrimitive.Trigger data-slot="popover-trigger" {...props} />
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
  const closedByPress = useContext(ClosedByPress)
  return (
    <PopoverPrimitive.Portal>
      <PopoverPrimitive.Content
        data-slot="popover-content"
        align={align}
        sideOffset={sideOffset}
        className={cn(floatingSurface, 'w-72 origin-(--radix-popover-content-transform-origin)', className)}
        onEscapeKeyDown={claimingEscape(onEscapeKeyDown)}
        onCloseAutoFocus={(event) => {
          onCloseAutoFocus?.(event)
          // A surface that goes late (its animation still running) finds the focus in what a key opened meanwhile.
          if (!event.defaultPrevented && (closedByPress?.current || focusMovedOn(event.currentTarget))) event.preventDefault()
        }}
        {...props}
      />
    </PopoverPrimitive.Portal>
  )
}
