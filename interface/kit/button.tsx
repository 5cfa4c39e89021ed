import { useEffect, useRef, type ComponentProps, type FocusEvent } from 'react'
import { Slot } from 'radix-ui'
import { cva, type VariantProps } from 'class-variance-authority'
import { cn } from './cn'
import './controls.css'

const forgeGradient = 'bg-[linear-gradient(to_bottom,var(--forge-from),var(--forge-to))]'
const forgeShadow = '[box-shadow:var(--forge-field-shadow),var(--forge-shadow)]'
// The 3px focus ring only shows where no surface shadow of the variant replaces it.
const focusRing =
  'focus-visible:border-ring focus-visible:ring-[3px] focus-visible:ring-ring/50 aria-invalid:border-destructive aria-invalid:ring-[3px] aria-invalid:ring-destructive/20 dark:aria-invalid:ring-destructive/40'

const buttonClasses = cva(
  "inline-flex h-[34px] shrink-0 items-center justify-center gap-[7px] whitespace-nowrap rounded-[8px] px-3 text-[12px] font-medium transition-[background-color,color,transform,box-shadow] duration-(--duration-quick) ease-[ease] disabled:pointer-events-none disabled:opacity-50 [&_svg]:pointer-events-none [&_svg]:shrink-0 [&_svg:not([class*='size-'])]:size-4",
  {
    variants: {
      variant: {
        default:
          'border border-[#00000026] bg-[linear-gradient(to_bottom,#45454e,#27272e)] text-primary-foreground [box-shadow:inset_0_1px_#ffffff26,0_1px_3px_#00000026] dark:border-[#fff3] dark:bg-[linear-gradient(to_bottom,#fafafa,#d4d4d4)]',
        destructive: `border-0 bg-destructive text-white hover:bg-destructive/90 dark:bg-destructive/60 dark:hover:bg-destructive/60 ${focusRing}`,
        outline: `border border-[color:var(--forge-ring)] ${forgeGradient} ${forgeShadow} hover:text-accent-foreground`,
        secondary: `border-0 ${forgeGradient} ${forgeShadow} text-secondary-foreground`,
        ghost: `bg-transparent hover:bg-accent hover:text-accent-foreground dark:hover:bg-accent/50 ${focusRing}`,
        link: `text-primary underline-offset-4 hover:underline ${focusRing}`,
      },
      size: {
        default: '',
        xs: "[&_svg:not([class*='size-'])]:size-3",
        sm: '',
        lg: '',
        icon: 'w-[34px] px-0',
        'icon-xs': "w-6 [&_svg:not([class*='size-'])]:size-3",
        'icon-sm': 'w-8',
        'icon-lg': 'w-10',
      },
    },
    defaultVariants: { variant: 'default', size: 'default' },
  },
)

export type ButtonVariant = NonNullable<VariantProps<typeof buttonClasses>['variant']>
export type ButtonSize = NonNullable<VariantProps<typeof buttonClasses>['size']>

/** Class list of a button; non-button elements (calendar navigation) use it to look like one. */
export function buttonVariants({
  variant,
  size,
  className,
}: { variant?: ButtonVariant | null; size?: ButtonSize | null; className?: string } = {}): string {
  return cn(buttonClasses({ variant, size }), className)
}

export interface ButtonProps extends ComponentProps<'button'> {
  variant?: ButtonVariant
  size?: ButtonSize
  asChild?: boolean
}

/**
 * WebKit drops the focus of a button while it is disabled (a save or a backup in progress); the button takes it back
 * when it is enabled again, unless the user has put the focus somewhere since.
 */
function useFocusThroughDisabled(disabled: boolean | undefined) {
  const dropped = useRef<HTMLElement | null>(null)
  useEffect(() => {
    const element = dropped.current
    if (disabled || !element) return
    dropped.current = null
    const lost = !document.activeElement || document.activeElement === document.body
    if (lost && element.isConnected) element.focus()
  }, [disabled])
  return (event: FocusEvent<HTMLElement>) => {
    if (disabled && event.relatedTarget === null) dropped.current = event.currentTarget
  }
}

export function Button({ className, variant = 'default', size = 'default', asChild = false, disabled, onBlur, ...props }: ButtonProps) {
  const Comp = asChild ? Slot.Root : 'button'
  const noteBlur = useFocusThroughDisabled(disabled)
  return (
    <Comp
      data-variant={variant}
      data-size={size}
      className={buttonVariants({ variant, size, className })}
      disabled={disabled}
      onBlur={(event: FocusEvent<HTMLButtonElement>) => {
        noteBlur(event)
        onBlur?.(event)
      }}
      {...props}
      // Last, so a trigger that wraps the button (a tooltip, a menu) cannot rename it and take its look.
      data-slot="button"
    />
  )
}
