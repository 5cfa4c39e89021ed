import type { ComponentProps } from 'react'
import { Progress as ProgressPrimitive } from 'radix-ui'
import { cn } from './cn'

/** Horizontal shift of the indicator in per cent of its own width; a missing value is an empty bar. */
export function progressShift(value: number | null | undefined): number {
  const v = typeof value === 'number' && Number.isFinite(value) ? Math.min(100, Math.max(0, value)) : 0
  return v - 100
}

export function Progress({ className, value, ...props }: ComponentProps<typeof ProgressPrimitive.Root>) {
  const shift = progressShift(value)
  return (
    <ProgressPrimitive.Root
      data-slot="progress"
      value={100 + shift}
      className={cn('relative h-[5px] w-full overflow-hidden rounded-[8px] bg-muted', className)}
      {...props}
    >
      <ProgressPrimitive.Indicator
        data-slot="progress-indicator"
        className="h-full w-full flex-1 bg-primary transition-transform duration-(--duration-panel) ease-(--ease-out)"
        style={{ transform: `translateX(${shift}%)` }}
      />
    </ProgressPrimitive.Root>
  )
}
