import { createContext, useContext, useId, type ComponentProps, type ReactNode } from 'react'
import { Label as LabelPrimitive } from 'radix-ui'
import { cn } from './cn'
import './controls.css'

const labelClasses =
  'flex items-center gap-2 text-sm leading-none font-medium select-none group-data-[disabled=true]:pointer-events-none group-data-[disabled=true]:opacity-50 peer-disabled:cursor-not-allowed peer-disabled:opacity-50'

export function Label({ className, ...props }: ComponentProps<typeof LabelPrimitive.Root>) {
  return <LabelPrimitive.Root data-slot="label" className={cn(labelClasses, className)} {...props} />
}

const fieldClasses =
  'field flex-col items-stretch gap-2 text-[11px] leading-normal font-normal text-muted-foreground [&>span:first-child]:text-[10px] [&>span:first-child]:font-medium [&>span:first-child]:tracking-[0.15px] [&_[data-slot=input]]:text-foreground [&_[data-slot=select-trigger]]:text-foreground [&_[data-slot=textarea]]:text-foreground'

export interface FieldProps {
  label: ReactNode
  children: ReactNode
  /** For a group of choices: a group named by the caption, so a click on the caption or between the choices picks none. */
  group?: boolean
}

const FieldCaption = createContext<string | undefined>(undefined)

/** The id of the caption of the field around the caller, for a layer it opens that the caption should name too. */
export function useFieldCaption(): string | undefined {
  return useContext(FieldCaption)
}

/** A caption above its control; being a label around it, the caption focuses or toggles the control. */
export function Field({ label, children, group = false }: FieldProps) {
  const captionId = useId()
  if (group) {
    return (
      <div role="group" aria-labelledby={captionId} className={cn(labelClasses, fieldClasses)}>
        <span id={captionId}>{label}</span>
        <FieldCaption value={captionId}>{children}</FieldCaption>
      </div>
    )
  }
  return (
    <Label className={fieldClasses}>
      <span id={captionId}>{label}</span>
      <FieldCaption value={captionId}>{children}</FieldCaption>
    </Label>
  )
}
