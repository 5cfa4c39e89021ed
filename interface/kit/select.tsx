import type { ComponentProps, ReactNode } from 'react'
import { Select as SelectPrimitive } from 'radix-ui'
import { CheckIcon, ChevronDownIcon, ChevronUpIcon } from 'lucide-react'
import { cn } from './cn'
import { claimingEscape } from './escape'
import './controls.css'
import './overlays.css'
import { fieldSurface } from './input'

export function Select(props: ComponentProps<typeof SelectPrimitive.Root>) {
  return <SelectPrimitive.Root data-slot="select" {...props} />
}

export function SelectValue(props: ComponentProps<typeof SelectPrimitive.Value>) {
  return <SelectPrimitive.Value data-slot="select-value" {...props} />
}

/** The trigger's own classes, also worn by stand-ins that look like a closed select. */
export const selectTriggerClasses =
  "flex h-[34px] w-full items-center justify-between gap-2 px-3 py-2 whitespace-nowrap disabled:cursor-not-allowed disabled:opacity-50 data-[placeholder]:text-muted-foreground *:data-[slot=select-value]:line-clamp-1 *:data-[slot=select-value]:flex *:data-[slot=select-value]:items-center *:data-[slot=select-value]:gap-2 [&_svg]:pointer-events-none [&_svg]:shrink-0 [&_svg:not([class*='size-'])]:size-4 [&_svg:not([class*='text-'])]:text-muted-foreground"

export function SelectTrigger({
  className,
  size = 'default',
  children,
  ...props
}: ComponentProps<typeof SelectPrimitive.Trigger> & { size?: 'default' | 'sm' }) {
  return (
    <SelectPrimitive.Trigger
      data-slot="select-trigger"
      data-size={size}
      className={cn(fieldSurface, selectTriggerClasses, className)}
      {...props}
    >
      {children}
      <SelectPrimitive.Icon asChild>
        <ChevronDownIcon className="size-4 opacity-50" />
      </SelectPrimitive.Icon>
    </SelectPrimitive.Trigger>
  )
}

// Marks the plain wrapper of a list placed over its trigger: a `:has()` rule finding it restyled the whole page at every text change.
function markWrapper(content: HTMLDivElement | null): void {
  content?.parentElement?.setAttribute('data-select-wrapper', '')
}

export function SelectContent({
  className,
  children,
  position = 'item-aligned',
  align = 'center',
  onEscapeKeyDown,
  ...props
}: ComponentProps<typeof SelectPrimitive.Content>) {
  const popper = position === 'popper'
  return (
    <SelectPrimitive.Portal>
      <SelectPrimitive.Content
        ref={popper ? undefined : markWrapper}
        data-slot="select-content"
        position={position}
        align={align}
        sideOffset={popper ? 4 : undefined}
        className={cn(
          'relative z-50 max-h-[calc(var(--radix-select-content-available-height)/var(--ui-scale,1))] min-w-[8rem] origin-top overflow-x-hidden overflow-y-auto rounded-[10px] border border-border bg-popover p-1.5 text-popover-foreground shadow-(--shadow-floating) animate-[menu-in_var(--duration-quick)_var(--ease-out)]',
          className,
        )}
        onEscapeKeyDown={claimingEscape(onEscapeKeyDown)}
        {...props}
      >
        <SelectScrollUpButton />
        <SelectPrimitive.Viewport
          className={cn(
            'p-1',
            popper &&
              'h-[calc(var(--radix-select-trigger-height)/var(--ui-scale,1))] w-full min-w-[calc(var(--radix-select-trigger-width)/var(--ui-scale,1))] scroll-my-1',
          )}
        >
          {children}
        </SelectPrimitive.Viewport>
        <SelectScrollDownButton />
      </SelectPrimitive.Content>
    </SelectPrimitive.Portal>
  )
}

export function SelectItem({ className, children, ...props }: ComponentProps<typeof SelectPrimitive.Item>) {
  return (
    <SelectPrimitive.Item
      data-slot="select-item"
      className={cn(
        "relative flex w-full cursor-default items-center gap-2 rounded-[calc(var(--radius)*0.6)] py-1.5 pr-8 pl-2 text-sm outline-hidden select-none data-[disabled]:pointer-events-none data-[disabled]:opacity-50 data-[highlighted]:bg-accent data-[highlighted]:text-accent-foreground [&_svg]:pointer-events-none [&_svg]:shrink-0 [&_svg:not([class*='size-'])]:size-4 [&_svg:not([class*='text-'])]:text-muted-foreground",
        className,
      )}
      {...props}
    >
      <span data-slot="select-item-indicator" className="absolute right-2 flex size-3.5 items-center justify-center">
        <SelectPrimitive.ItemIndicator>
          <CheckIcon className="size-4" />
        </SelectPrimitive.ItemIndicator>
      </span>
      <SelectPrimitive.ItemText>
        <span className="flex items-center gap-2">{children}</span>
      </SelectPrimitive.ItemText>
    </SelectPrimitive.Item>
  )
}

export function SelectScrollUpButton({ className, ...props }: ComponentProps<typeof SelectPrimitive.ScrollUpButton>) {
  return (
    <SelectPrimitive.ScrollUpButton
      data-slot="select-scroll-up-button"
      className={cn('flex cursor-default items-center justify-center py-1', className)}
      {...props}
    >
      <ChevronUpIcon className="size-4" />
    </SelectPrimitive.ScrollUpButton>
  )
}

export function SelectScrollDownButton({
  className,
  ...props
}: ComponentProps<typeof SelectPrimitive.ScrollDownButton>) {
  return (
    <SelectPrimitive.ScrollDownButton
      data-slot="select-scroll-down-button"
      className={cn('flex cursor-default items-center justify-center py-1', className)}
      {...props}
    >
      <ChevronDownIcon className="size-4" />
    </SelectPrimitive.ScrollDownButton>
  )
}

/** The select primitive cannot hold the empty text, so "no choice" travels under this value. */
export const ALL_VALUE = '__all'

/** Value handed to the select: the empty, missing or null value becomes the stand-in. */
export function toSelectValue(value: string | null | undefined): string {
  return typeof value === 'string' && value !== '' ? value : ALL_VALUE
}

/** Value reported to the caller: the stand-in comes back as the empty text. */
export function fromSelectValue(value: string): string {
  return value === ALL_VALUE ? '' : value
}

export type OptionPair = readonly [value: string, label: ReactNode] | { value: string; label: ReactNode }

export interface OptionSelectProps {
  value: string | null | undefined
  onChange: (value: string) => void
  options: ReadonlyArray<OptionPair>
  label: string
  className?: string
  /** Opens the list at mount, for a select that replaces a stand-in on its first use. */
  defaultOpen?: boolean
}

function pairOf(option: OptionPair): readonly [string, ReactNode] {
  return Array.isArray(option) ? (option as readonly [string, ReactNode]) : [(option as { value: string }).value, (option as { label: ReactNode }).label]
}

export function OptionSelect({ value, onChange, options, label, className = '', defaultOpen }: OptionSelectProps) {
  return (
    <Select value={toSelectValue(value)} onValueChange={(next) => onChange(fromSelectValue(next))} defaultOpen={defaultOpen}>
      <SelectTrigger aria-label={label} className={className}>
        <SelectValue placeholder={label} />
      </SelectTrigger>
      {/* The open list is named as its button is, so a screen reader says which choice it offers. */}
      <SelectContent aria-label={label}>
        {options.map((option) => {
          const [optionValue, optionLabel] = pairOf(option)
          return (
            <SelectItem key={optionValue} value={toSelectValue(optionValue)}>
              {optionLabel}
            </SelectItem>
          )
        })}
      </SelectContent>
    </Select>
  )
}
