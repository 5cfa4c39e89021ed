import { useEffect, useId, useRef, useState, type ComponentProps, type ReactNode } from 'react'
import { Command as CommandPrimitive, useCommandState } from 'cmdk'
import { LayoutGroup, motion } from 'motion/react'
import { SearchIcon } from 'lucide-react'
import { cn } from './cn'
import { Dialog, DialogContent, DialogDescription, DialogHeader, DialogTitle } from './dialog'
import { useMotionOff, springLayout } from './motion'
import './overlays.css'

// The looks of the command menu's parts, shared with the windowed list that ranks its own entries.
export const commandClasses = {
  root: 'flex h-full w-full flex-col overflow-hidden rounded-[calc(var(--radius)*0.8)] bg-popover text-popover-foreground',
  palette:
    '[&_[cmdk-group]]:px-2 [&_[cmdk-group]:not([hidden])_~[cmdk-group]]:pt-0 [&_[cmdk-input]]:h-12 **:data-[slot=command-input-wrapper]:h-12',
  inputWrapper: 'flex h-9 items-center gap-2 border-b px-3',
  input:
    'flex h-10 w-full bg-transparent py-3 text-[13px] placeholder:text-muted-foreground disabled:cursor-not-allowed disabled:opacity-50',
  list: 'max-h-[300px] scroll-py-1 overflow-x-hidden overflow-y-auto',
  empty: 'py-6 text-center text-sm',
  group:
    'overflow-hidden p-1 text-foreground [&_[cmdk-group-heading]]:px-2 [&_[cmdk-group-heading]]:py-1.5 [&_[cmdk-group-heading]]:text-xs [&_[cmdk-group-heading]]:font-medium [&_[cmdk-group-heading]]:text-muted-foreground',
  separator: '-mx-1 h-px bg-border',
  item: "relative flex cursor-default items-center gap-[11px] rounded-[calc(var(--radius)*0.6)] p-[11px] text-[12px] outline-hidden select-none data-[disabled=true]:pointer-events-none data-[disabled=true]:opacity-50 data-[selected=true]:bg-accent data-[selected=true]:text-accent-foreground [&_kbd]:ml-auto [&_small]:mt-[3px] [&_small]:block [&_small]:text-[9px] [&>small]:ml-auto [&_svg]:pointer-events-none [&_svg]:shrink-0 [&_svg:not([class*='size-'])]:size-4 [&_svg:not([class*='text-'])]:text-muted-foreground",
} as const

export function Command({ className, ...props }: ComponentProps<typeof CommandPrimitive>) {
  return <CommandPrimitive data-slot="command" className={cn(commandClasses.root, className)} {...props} />
}

export function CommandInput({ className, ...props }: ComponentProps<typeof CommandPrimitive.Input>) {
  return (
    <div data-slot="command-input-wrapper" className={commandClasses.inputWrapper}>
      <SearchIcon className="size-4 shrink-0 opacity-50" />
      <CommandPrimitive.Input data-slot="command-input" className={cn(commandClasses.input, className)} {...props} />
    </div>
  )
}

export function CommandList({ className, ...props }: ComponentProps<typeof CommandPrimitive.List>) {
  return (
    <CommandPrimitive.List data-slot="command-list" className={cn(commandClasses.list, className)} {...props} />
  )
}

export function CommandEmpty(props: ComponentProps<typeof CommandPrimitive.Empty>) {
  return <CommandPrimitive.Empty data-slot="command-empty" className={commandClasses.empty} {...props} />
}

export function CommandGroup({ className, ...props }: ComponentProps<typeof CommandPrimitive.Group>) {
  return (
    <CommandPrimitive.Group data-slot="command-group" className={cn(commandClasses.group, className)} {...props} />
  )
}

export function CommandSeparator({ className, ...props }: ComponentProps<typeof CommandPrimitive.Separator>) {
  return (
    <CommandPrimitive.Separator data-slot="command-separator" className={cn(commandClasses.separator, className)} {...props} />
  )
}

/** Follows cmdk's `data-selected` on the item, read at mount and at every change; for items without a value. */
function useSelectedAttribute(element: HTMLDivElement | null, watch: boolean): boolean {
  const [selected, setSelected] = useState(false)
  useEffect(() => {
    if (!element || !watch) return
    const read = () => setSelected(element.getAttribute('data-selected') === 'true')
    read()
    const observer = new MutationObserver(read)
    observer.observe(element, { attributes: true, attributeFilter: ['data-selected'] })
    return () => observer.disconnect()
  }, [element, watch])
  return selected
}

export function CommandItem({ className, children, value, ...props }: ComponentProps<typeof CommandPrimitive.Item>) {
  const [element, setElement] = useState<HTMLDivElement | null>(null)
  // An item with a value reads the highlight from the menu's own state, so a long list needs no observer per item.
  const own = value?.trim()
  const chosen = useCommandState((state) => own !== undefined && state.value === own)
  const observed = useSelectedAttribute(element, own === undefined)
  const selected = own === undefined ? observed : chosen
  return (
    <CommandPrimitive.Item
      ref={setElement}
      value={value}
      data-slot="command-item"
      className={cn(commandClasses.item, className)}
      {...props}
    >
      {selected && <CommandHighlight />}
      {children}
    </CommandPrimitive.Item>
  )
}

/** The highlight's fill, gliding from entry to entry within one palette. */
export function CommandHighlight() {
  const still = useMotionOff()
  return <motion.span layoutId="search-active" aria-hidden="true" className="search-active-surface" transition={still ? { duration: 0 } : springLayout} />
}

export type CommandFilter = (value: string, search: string, keywords?: string[]) => number

export interface CommandDialogFrameProps extends ComponentProps<typeof Dialog> {
  title?: string
  description?: string
  className?: string
  showCloseButton?: boolean
  children?: ReactNode
}

export interface CommandDialogProps extends CommandDialogFrameProps {
  /** The score of an entry against the input; the command menu's own when not given. */
  filter?: CommandFilter
}

// The palette's growth each time it opens.
export const paletteSpring = { type: 'spring', duration: 0.5, bounce: 0.22 } as const

function PaletteBody({ children }: { children: ReactNode }) {
  const still = useMotionOff()
  // One layout scope per palette, so its highlight never travels to another list.
  const scope = useRef(`command-palette-${useId()}`)
  return (
    <motion.div
      className="overflow-hidden"
      initial={still ? false : { height: 0, opacity: 0 }}
      animate={{ height: 'auto', opacity: 1 }}
      transition={still ? { duration: 0 } : paletteSpring}
    >
      <LayoutGroup id={scope.current}>{children}</LayoutGroup>
    </motion.div>
  )
}

/** The palette's dialog without a menu in it, for content that brings its own (a list that ranks its entries itself). */
export function CommandDialogFrame({
  title = 'Command Palette',
  description = 'Search for a command to run...',
  children,
  className,
  showCloseButton = true,
  ...props
}: CommandDialogFrameProps) {
  return (
    <Dialog {...props}>
      <DialogContent className={cn('dravo-search-popup overflow-hidden p-0', className)} showCloseButton={showCloseButton}>
        <DialogHeader className="sr-only">
          <DialogTitle>{title}</DialogTitle>
          <DialogDescription>{description}</DialogDescription>
        </DialogHeader>
        <PaletteBody>{children}</PaletteBody>
      </DialogContent>
    </Dialog>
  )
}

/** The command palette frame; its content is created anew, and grows from nothing, at each opening. */
export function CommandDialog({ children, filter, ...props }: CommandDialogProps) {
  return (
    <CommandDialogFrame {...props}>
      <Command filter={filter} className={commandClasses.palette}>
        {children}
      </Command>
    </CommandDialogFrame>
  )
}
