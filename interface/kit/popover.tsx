import type { ComponentProps } from 'react'
import { Popover as PopoverPrimitive } from 'radix-ui'
import { cn } from './cn'
import './forms.css'
import { claimingEscape } from './escape'
import './overlays.css'

export function Popover(props: ComponentProps<typeof PopoverPrimitive.Root>) {
  return <PopoverPrimitive.Root data-slot="popover" {...props} />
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
          if (!event.defaultPrevented && focusMovedOn(event.currentTarget)) event.preventDefault()
        }}
        {...props}
      />
    </PopoverPrimitive.Portal>
  )
}
