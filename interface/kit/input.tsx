import type { ComponentProps } from 'react'
import { cn } from './cn'
import './controls.css'

/** Field surface shared by inputs, text areas and select triggers. */
export const fieldSurface =
  'rounded-[9px] border border-[color:var(--forge-ring)] bg-[linear-gradient(to_right,var(--forge-from),var(--forge-to))] [box-shadow:var(--forge-field-shadow)] text-[12px]'

export function Input({ className, type, ...props }: ComponentProps<'input'>) {
  return (
    <input
      type={type}
      data-slot="input"
      className={cn(
        fieldSurface,
        'h-9 w-full min-w-0 px-3 py-1 transition-[color,box-shadow] duration-150 placeholder:text-muted-foreground selection:text-primary-foreground disabled:pointer-events-none disabled:cursor-not-allowed disabled:opacity-50',
        className,
      )}
      {...props}
    />
  )
}
