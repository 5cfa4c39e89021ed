import { useRef, type ComponentProps, type ReactNode } from 'react'
import { Dialog as DialogPrimitive } from 'radix-ui'
import { XIcon } from 'lucide-react'
import { cn } from './cn'
import { inContextMenu } from './context-menu-panel'
import './overlays.css'

export function Dialog(props: ComponentProps<typeof DialogPrimitive.Root>) {
  return <DialogPrimitive.Root data-slot="dialog" {...props} />
}

export function DialogPortal(props: ComponentProps<typeof DialogPrimitive.Portal>) {
  return <DialogPrimitive.Portal data-slot="dialog-portal" {...props} />
}

/** Dimmed backdrop shared by dialogs and modal side panels. */
export const overlayClasses =
  'fixed inset-0 z-50 bg-[#17281b30] backdrop-blur-[2px] duration-(--duration-quick) data-[state=open]:animate-in data-[state=open]:fade-in-0 data-[state=closed]:animate-out data-[state=closed]:fade-out-0'

export function DialogOverlay({ className, ...props }: ComponentProps<typeof DialogPrimitive.Overlay>) {
  return <DialogPrimitive.Overlay data-slot="dialog-overlay" className={cn(overlayClasses, className)} {...props} />
}

/** Close button of dialogs and side panels; the label is read by assistive technology only. */
export const closeButtonClasses =
  "absolute top-4 right-4 rounded-[2px] opacity-70 ring-offset-background transition-opacity duration-150 hover:opacity-100 focus:ring-2 focus:ring-ring focus:ring-offset-2 disabled:pointer-events-none [&_svg]:pointer-events-none [&_svg]:shrink-0 [&_svg:not([class*='size-'])]:size-4"

type AutoFocusHandler = (event: Event) => void

/**
 * Gives focus back, when an overlay closes, to the element that had it when the overlay opened.
 * Callers open dialogs from their own state, without the primitive's trigger, which would drop it.
 */
export function useReturnFocus(handlers: { onOpenAutoFocus?: AutoFocusHandler; onCloseAutoFocus?: AutoFocusHandler }) {
  const opener = useRef<HTMLElement | null>(null)
  return {
    onOpenAutoFocus: (event: Event) => {
      // Runs before focus moves into the panel.
      const active = document.activeElement
      opener.current = active instanceof HTMLElement && active !== document.body ? active : null
      handlers.onOpenAutoFocus?.(event)
    },
    onCloseAutoFocus: (event: Event) => {
      handlers.onCloseAutoFocus?.(event)
      // Only when focus went down with the panel; never take it from where the user has moved it.
      const lost = !document.activeElement || document.activeElement === document.body
      if (event.defaultPrevented || !lost || !opener.current?.isConnected) return
      event.preventDefault()
      opener.current.focus({ preventScroll: true })
    },
  }
}

/** A press, focus or Escape in a context menu opened over a dialog or panel is not for it: it stays. */
export const menuAware =
  <E extends Event>(handler?: (event: E) => void) =>
  (event: E) => {
    if (inContextMenu(event.target)) event.preventDefault()
    else handler?.(event)
  }

export function DialogContent({
  className,
  children,
  showCloseButton = true,
  onOpenAutoFocus,
  onCloseAutoFocus,
  onPointerDownOutside,
  onFocusOutside,
  onInteractOutside,
  onEscapeKeyDown,
  ...props
}: ComponentProps<typeof DialogPrimitive.Content> & { showCloseButton?: boolean }) {
  const focus = useReturnFocus({ onOpenAutoFocus, onCloseAutoFocus })
  return (
    <DialogPortal>
      <DialogOverlay />
      <DialogPrimitive.Content
        data-slot="dialog-content"
        className={cn(
          'fixed top-1/2 left-1/2 z-50 grid w-full max-w-[calc(100%-2rem)] -translate-x-1/2 -translate-y-1/2 gap-4 rounded-[12px] border border-border bg-background p-6 shadow-lg outline-none sm:max-w-lg',
          'animate-[modal-in_var(--duration-panel)_var(--ease-out)_both] data-[state=closed]:animate-[modal-out_var(--duration-quick)_var(--ease-in)_forwards]',
          className,
        )}
        {...focus}
        onPointerDownOutside={menuAware(onPointerDownOutside)}
        onFocusOutside={menuAware(onFocusOutside)}
        onInteractOutside={menuAware(onInteractOutside)}
        onEscapeKeyDown={menuAware(onEscapeKeyDown)}
        {...props}
      >
        {children}
        {showCloseButton && (
          <DialogPrimitive.Close data-slot="dialog-close" className={closeButtonClasses}>
            <XIcon />
            <span className="sr-only">Close</span>
          </DialogPrimitive.Close>
        )}
      </DialogPrimitive.Content>
    </DialogPortal>
  )
}

export function DialogHeader({ className, ...props }: ComponentProps<'div'>) {
  return <div data-slot="dialog-header" className={cn('flex flex-col gap-2 text-center sm:text-left', className)} {...props} />
}

export function DialogTitle({ className, ...props }: ComponentProps<typeof DialogPrimitive.Title>) {
  return (
    <DialogPrimitive.Title data-slot="dialog-title" className={cn('text-lg leading-none font-semibold', className)} {...props} />
  )
}

export function DialogDescription({ className, ...props }: ComponentProps<typeof DialogPrimitive.Description>) {
  return (
    <DialogPrimitive.Description
      data-slot="dialog-description"
      className={cn('text-sm text-muted-foreground', className)}
      {...props}
    />
  )
}

export interface DialogShellProps {
  open: boolean
  onClose: () => void
  title: ReactNode
  description?: ReactNode
  children?: ReactNode
  className?: string
  onOpenAutoFocus?: (event: Event) => void
}

/** The standard modal dialog: every close request becomes one `onClose`; the caller decides. */
export function DialogShell({ open, onClose, title, description, children, className = '', onOpenAutoFocus }: DialogShellProps) {
  return (
    <Dialog
      open={open}
      onOpenChange={(next) => {
        if (!next) onClose()
      }}
    >
      <DialogContent
        className={cn(
          'flow-dialog w-full max-w-[560px] max-h-[calc(90dvh/var(--ui-scale,1))] overflow-y-auto rounded-[17px] border border-border bg-[linear-gradient(to_right,var(--forge-from),var(--forge-to))] p-7 shadow-[0_24px_70px_#19192324] sm:max-w-[560px] dark:shadow-[0_24px_70px_#08080b90]',
          className,
        )}
        onOpenAutoFocus={onOpenAutoFocus}
      >
        <DialogHeader>
          <DialogTitle className="text-[22px] leading-none font-[550] tracking-[-0.6px]">{title}</DialogTitle>
          {/* Without a description a lone, preserved space keeps the element and the header's height. */}
          {description == null || description === '' ? (
            <DialogDescription className="mt-[7px] text-[11px] leading-[1.7] whitespace-pre"> </DialogDescription>
          ) : (
            <DialogDescription className="mt-[7px] text-[11px] leading-[1.7]">{description}</DialogDescription>
          )}
        </DialogHeader>
        {children}
      </DialogContent>
    </Dialog>
  )
}
