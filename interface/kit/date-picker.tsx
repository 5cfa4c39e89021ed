import { useEffect, useRef, type ComponentProps } from 'react'
import { DayButton, DayPicker, getDefaultClassNames } from 'react-day-picker'
import { da } from 'react-day-picker/locale'
import { CalendarIcon, ChevronDown, ChevronLeft, ChevronRight } from 'lucide-react'
import { formatLocalDate, formatShortDate, localNoon, type DateString } from '../model/dates'
import { Button, buttonVariants, type ButtonProps } from './button'
import { cn } from './cn'
import { useFieldCaption } from './label'
import { Popover, PopoverContent, PopoverTrigger } from './popover'
import { useKitSettings } from './settings'
import './field-widgets.css'

export type CalendarProps = ComponentProps<typeof DayPicker>

export function Calendar({
  className,
  classNames,
  showOutsideDays = true,
  captionLayout = 'label',
  formatters,
  components,
  ...props
}: CalendarProps) {
  const defaults = getDefaultClassNames()
  return (
    <DayPicker
      locale={da}
      showOutsideDays={showOutsideDays}
      captionLayout={captionLayout}
      data-slot="calendar"
      className={cn(
        'group/calendar bg-background p-3 [--cell-size:32px] in-data-[slot=popover-content]:bg-transparent',
        className,
      )}
      formatters={{
        formatMonthDropdown: (date) => date.toLocaleString('da-DK', { month: 'short' }),
        ...formatters,
      }}
      classNames={{
        root: cn('w-fit', defaults.root),
        months: cn('relative flex flex-col gap-4 md:flex-row', defaults.months),
        month: cn('flex w-full flex-col gap-4', defaults.month),
        nav: cn('absolute inset-x-0 top-0 flex w-full items-center justify-between gap-1', defaults.nav),
        button_previous: cn(
          buttonVariants({ variant: 'ghost' }),
          'size-(--cell-size) p-0 select-none aria-disabled:opacity-50',
          defaults.button_previous,
        ),
        button_next: cn(
          buttonVariants({ variant: 'ghost' }),
          'size-(--cell-size) p-0 select-none aria-disabled:opacity-50',
          defaults.button_next,
        ),
        month_caption: cn('flex h-(--cell-size) w-full items-center justify-center px-(--cell-size)', defaults.month_caption),
        dropdowns: cn('flex h-(--cell-size) w-full items-center justify-center gap-1.5 text-sm font-medium', defaults.dropdowns),
        dropdown_root: cn('relative rounded-md border border-input', defaults.dropdown_root),
        dropdown: cn('absolute inset-0 opacity-0', defaults.dropdown),
        caption_label: cn('text-sm font-medium select-none', defaults.caption_label),
        table: 'w-full border-collapse',
        weekdays: cn('flex', defaults.weekdays),
        weekday: cn('flex-1 rounded-md text-[0.8rem] font-normal text-muted-foreground select-none', defaults.weekday),
        week: cn('mt-2 flex w-full', defaults.week),
        day: cn('group/day relative aspect-square h-full w-full p-0 text-center select-none', defaults.day),
        today: cn('rounded-md bg-accent text-accent-foreground data-[selected=true]:rounded-none', defaults.today),
        outside: cn('text-muted-foreground aria-selected:text-muted-foreground', defaults.outside),
        disabled: cn('text-muted-foreground opacity-50', defaults.disabled),
        hidden: cn('invisible', defaults.hidden),
        ...classNames,
      }}
      components={{
        Chevron: ({ orientation, className: chevronClass, ...rest }) =>
          orientation === 'left' ? (
            <ChevronLeft className={cn('size-4', chevronClass)} {...rest} />
          ) : orientation === 'right' ? (
            <ChevronRight className={cn('size-4', chevronClass)} {...rest} />
          ) : (
            <ChevronDown className={cn('size-4', chevronClass)} {...rest} />
          ),
        DayButton: CalendarDayButton,
        ...components,
      }}
      {...props}
    />
  )
}

export function CalendarDayButton({ className, day, modifiers, ...props }: ComponentProps<typeof DayButton>) {
  const ref = useRef<HTMLButtonElement>(null)
  useEffect(() => {
    if (modifiers.focused) ref.current?.focus()
  }, [modifiers.focused])
  return (
    <Button
      ref={ref}
      variant="ghost"
      size="icon"
      data-day={day.date.toLocaleDateString()}
      data-selected-single={modifiers.selected && !modifiers.range_start && !modifiers.range_end && !modifiers.range_middle}
      data-range-start={modifiers.range_start}
      data-range-end={modifiers.range_end}
      data-range-middle={modifiers.range_middle}
      className={cn(
        'flex aspect-square size-auto w-full min-w-(--cell-size) flex-col gap-1 leading-none font-normal',
        'group-data-[focused=true]/day:relative group-data-[focused=true]/day:z-10 group-data-[focused=true]/day:ring-[3px] group-data-[focused=true]/day:ring-ring/50',
        className,
      )}
      {...props}
    />
  )
}

export interface DatePickerProps {
  value: DateString | ''
  onChange: (value: DateString) => void
  label?: string
  disabled?: boolean
  /** Opens the calendar as the picker appears, for a picker that replaces a stand-in on its first press. */
  defaultOpen?: boolean
}

export type DatePickerFaceProps = ButtonProps & { value: DateString | ''; label?: string }

/** The picker's closed look and name, shared with stand-ins drawn before a picker is built. */
export function DatePickerFace({ value, label = 'Dato', className, ...props }: DatePickerFaceProps) {
  const { dateFormat } = useKitSettings()
  const shown = value ? formatShortDate(value, dateFormat) : 'Vælg dato'
  return (
    <Button variant="outline" className={cn('date-picker w-full justify-start font-normal', className)} aria-label={`${label}: ${shown}`} {...props}>
      <CalendarIcon size={14} />
      <span>{shown}</span>
      <ChevronDown size={12} className="ml-auto" />
    </Button>
  )
}

export function DatePicker({ value, onChange, label, disabled = false, defaultOpen }: DatePickerProps) {
  const { firstDay } = useKitSettings()
  const caption = useFieldCaption()
  const selected = value ? localNoon(value) : undefined
  // The calendar is named by the picker's own label, else by its field's caption ("Startdato"), else as the trigger is.
  const name = label === undefined && caption !== undefined ? { 'aria-labelledby': caption } : { 'aria-label': label ?? 'Dato' }
  return (
    <Popover defaultOpen={defaultOpen}>
      <PopoverTrigger asChild>
        <DatePickerFace value={value} label={label} disabled={disabled} />
      </PopoverTrigger>
      <PopoverContent align="start" sideOffset={4} className="w-auto" {...name}>
        <Calendar
          mode="single"
          selected={selected}
          defaultMonth={selected}
          weekStartsOn={firstDay === 'sunday' ? 0 : 1}
          onSelect={(day) => {
            // Choosing the selected day again deselects it in the calendar; that is no change here.
            if (day) onChange(formatLocalDate(day))
          }}
        />
      </PopoverContent>
    </Popover>
  )
}
