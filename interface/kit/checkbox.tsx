import type { ComponentProps } from 'react'
import { Checkbox as CheckboxPrimitive } from 'radix-ui'
import { CheckIcon } from 'lucide-react'
import { cn } from './cn'
import './controls.css'

export function Checkbox({ className, ...props }: ComponentProps<typeof CheckboxPrimitive.Root>) {
  return (
    <CheckboxPrimitive.Root
      data-slot="checkbox"
      className={cn(
        'peer size-[17px] shrink-0 rounded-[5px] border border-[#95a391] bg-transparent shadow-none transition-[background-color,border-color] duration-(--duration-quick) disabled:cursor-not-allowed disabled:opacity-50 data-[state=checked]:border-primary data-[state=checked]:bg-primary data-[state=checked]:text-primary-foreground dark:bg-input/30 dark:data-[state=checked]:bg-primary',
        className,
      )}
      {...props}
    >
      {/* The tick pops in and draws itself each time it appears; unchecking removes it at once. */}
      <CheckboxPrimitive.Indicator data-slot="checkbox-indicator" className="grid place-content-center text-current">
        <CheckIcon className="size-3.5 animate-[check-pop_var(--duration-quick)_var(--ease-out)] [&_path]:[stroke-dasharray:25] [&_path]:animate-[draw-check_.18s_ease-out]" />
      </CheckboxPrimitive.Indicator>
    </CheckboxPrimitive.Root>
  )
}
