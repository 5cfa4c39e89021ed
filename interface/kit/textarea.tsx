import type { ComponentProps } from 'react'
import { cn } from './cn'
import { fieldSurface } from './input'

export function Textarea({ className, ...props }: ComponentProps<'textarea'>) {
  return (
    <textarea
      data-slot="textarea"
      className={cn(
        fieldSurface,
        'flex field-sizing-content min-h-[86px] w-full resize-y px-3 py-2 outline-none placeholder:text-muted-foreground focus-visible:outline-none disabled:cursor-not-allowed disabled:opacity-50',
        className,
      )}
      {...props}
    />
  )
}
