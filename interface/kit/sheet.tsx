import type { ComponentProps } from 'react'
import { Dialog as SheetPrimitive } from 'radix-ui'
import { XIcon } from 'lucide-react'
import { cn } from './cn'
import { closeButtonClasses, overlayClasses } from './dialog'
import { useOverlayRules } from './overlay-rules'

export function Sheet(props: ComponentProps<typeof SheetPrimitive.Root>) {
  return <SheetPrimitive.Root data-slot="sheet" {...props} />
}

export function SheetPortal(props: ComponentProps<typeof SheetPrimitive.Portal>) {
  return <SheetPrimitive.Portal data-slot="sheet-portal" {...props} />
}

/** Rendered only for modal side panels (the primitive draws no overlay otherwise). */
export function SheetOverlay({ className, ...props }: ComponentProps<typeof SheetPrimitive.Overlay>) {
  return <SheetPrimitive.Overlay data-slot="sheet-overlay" className={cn(overlayClasses, className)} {...props} />
}

export type SheetSide = 'top' | 'right' | 'bottom' | 'left'

const sideClasses: Record<SheetSide, string> = {
  right: 'inset-y-0 right-0 h-full w-3/4 border-l sm:max-w-sm',
  left: 'inset-y-0 left-0 h-full w-3/4 border-r sm:max-w-sm',
  top: 'inset-x-0 top-0 h-auto border-b',
  bottom: 'inset-x-0 bottom-0 h-auto border-t',
}

export function SheetContent({
  className,
  children,
  side = 'right',
  showCloseButton = true,
  subject,
  ...props
}: ComponentProps<typeof SheetPrimitive.Content> & { side?: SheetSide; showCloseButton?: boolean; subject?: unknown }) {
  const rules = useOverlayRules(props, subject)
  return (
    <SheetPortal>
      <SheetOverlay />
      <SheetPrimitive.Content
        data-slot="sheet-content"
        data-side={side}
        className={cn(
          'fixed z-50 flex flex-col gap-4 bg-background shadow-lg transition-none',
          'data-[state=open]:animate-[panel-in_var(--duration-panel)_var(--ease-out)_both] data-[state=closed]:pointer-events-none data-[state=closed]:animate-[panel-out_var(--duration-quick)_var(--ease-in)_both]',
          sideClasses[side],
          className,
        )}
        {...props}
        {...rules}
      >
        {children}
        {showCloseButton && <SheetClose />}
      </SheetPrimitive.Content>
    </SheetPortal>
  )
}

/** The side panel's close button; a panel that scrolls inside its own body places it there. */
export function SheetClose() {
  return (
    <SheetPrimitive.Close data-slot="sheet-close" className={closeButtonClasses}>
      <XIcon className="size-4" />
      <span className="sr-only">Luk opgave</span>
    </SheetPrimitive.Close>
  )
}

export function SheetHeader({ className, ...props }: ComponentProps<'div'>) {
  return <div data-slot="sheet-header" className={cn('flex flex-col gap-1.5 p-4', className)} {...props} />
}

export function SheetTitle({ className, ...props }: ComponentProps<typeof SheetPrimitive.Title>) {
  return <SheetPrimitive.Title data-slot="sheet-title" className={cn('font-semibold text-foreground', className)} {...props} />
}

export function SheetDescription({ className, ...props }: ComponentProps<typeof SheetPrimitive.Description>) {
  return (
    <SheetPrimitive.Description
      data-slot="sheet-description"
      className={cn('text-sm text-muted-foreground', className)}
      {...props}
    />
  )
}
