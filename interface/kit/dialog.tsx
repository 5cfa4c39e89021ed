import type { ComponentProps, ReactNode } from 'react'
import { Dialog as DialogPrimitive } from 'radix-ui'
import { XIcon } from 'lucide-react'
import { cn } from './cn'
import { claimingEscape } from './escape'
import { useOverlayRules } from './overlay-rules'
import './overlays.css'
import './forms.css'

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
  "absolute top-4 right-4 rounded-[2px] opacity-70 ring-offset-background transition-opacity duration-150 hover:opacity-100 focus-visible:opacity-100 focus:ring-2 focus:ring-ring focus:ring-offset-2 disabled:pointer-events-none [&_svg]:pointer-events-none [&_svg]:shrink-0 [&_svg:not([class*='size-'])]:size-4"

export function DialogContent({
  className,
  children,
  showCloseButton = true,
  ...props
}: ComponentProps<typeof DialogPrimitive.Content> & { showCloseButton?: boolean }) {
  // An Escape that closed a dialog (the palette among them) closes nothing beneath it: not the task panel, not the selection.
  const rules = useOverlayRules({ ...props, onEscapeKeyDown: claimingEscape(props.onEscapeKeyDown) })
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
        {...props}
        {...rules}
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
