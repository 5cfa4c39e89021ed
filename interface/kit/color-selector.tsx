import {
  createContext,
  useContext,
  useId,
  useState,
  type ChangeEvent,
  type ComponentProps,
  type CSSProperties,
  type ReactNode,
} from 'react'
import { LayoutGroup, motion } from 'motion/react'
import { X } from 'lucide-react'
import { colorKeys, dataColor } from '../model/colors'
import type { ColorKey } from '../model/schema'
import { cn } from './cn'
import { springLayout, springPress, useMotionOff } from './motion'
import './field-widgets.css'

interface SelectorState {
  value: string
  select: (value: string) => void
  name: string
  disabled: boolean
  required: boolean
  form?: string
  reduce: boolean
}

const SelectorContext = createContext<SelectorState | null>(null)

export interface ColorSelectorProps extends Omit<ComponentProps<'fieldset'>, 'onChange' | 'defaultValue'> {
  value?: string
  defaultValue?: string
  onValueChange?: (value: string) => void
  name?: string
  disabled?: boolean
  required?: boolean
  form?: string
}

export function ColorSelector({
  value,
  defaultValue = '',
  onValueChange,
  name,
  disabled = false,
  required = false,
  form,
  className,
  children,
  ...rest
}: ColorSelectorProps) {
  const [own, setOwn] = useState(defaultValue)
  const generated = useId()
  const reduce = useMotionOff()
  const current = value ?? own
  const select = (next: string) => {
    if (next === current) return
    if (value === undefined) setOwn(next)
    onValueChange?.(next)
  }
  return (
    <SelectorContext.Provider
      value={{ value: current, select, name: name ?? generated, disabled, required, form, reduce }}
    >
      <LayoutGroup id={generated}>
        <fieldset {...rest} disabled={disabled} form={form} className={cn('m-0 min-w-0 border-0 p-0', className)}>
          {children}
        </fieldset>
      </LayoutGroup>
    </SelectorContext.Provider>
  )
}

export function ColorSelectorGroup({ className, ...props }: ComponentProps<'div'>) {
  return <div className={cn('flex flex-wrap items-center gap-3 p-1', className)} {...props} />
}

export interface ColorSelectorItemProps extends Omit<ComponentProps<'input'>, 'value' | 'onChange' | 'style' | 'className'> {
  value: string
  color: string
  label: string
  disabled?: boolean
  className?: string
  style?: CSSProperties
  onChange?: (event: ChangeEvent<HTMLInputElement>) => void
  children?: ReactNode
}

export function ColorSelectorItem({
  value,
  color,
  label,
  disabled = false,
  className,
  style,
  onChange,
  children,
  ...inputProps
}: ColorSelectorItemProps) {
  const selector = useContext(SelectorContext)
  if (!selector) throw new Error('ColorSelectorItem must be used within ColorSelector')
  const off = disabled || selector.disabled
  const checked = selector.value === value
  return (
    <label className={cn('relative inline-flex', off ? 'cursor-not-allowed opacity-40' : 'cursor-pointer')}>
      <input
        {...inputProps}
        type="radio"
        className="sr-only"
        name={selector.name}
        value={value}
        checked={checked}
        disabled={off}
        required={selector.required}
        form={selector.form}
        aria-label={label}
        onChange={(event) => {
          onChange?.(event)
          if (event.defaultPrevented) return
          selector.select(value)
        }}
      />
      {/* The press scales the drawn swatch: a label made pressable would become focusable, an entry no list or menu may hold. */}
      <motion.span
        aria-hidden="true"
        tabIndex={-1}
        className={cn('color-selector-surface', className)}
        style={style}
        whileTap={selector.reduce || off ? undefined : { scale: 0.94 }}
        transition={springPress}
      >
        {checked && (
          <motion.span
            layoutId="color-selection"
            className="color-selector-ring"
            style={{ borderColor: `color-mix(in srgb, ${color} 65%, transparent)` }}
            transition={selector.reduce ? { duration: 0 } : springLayout}
          />
        )}
        <span className="color-selector-fill" style={{ background: color }} />
        {children}
      </motion.span>
    </label>
  )
}

const colorKeyNames: Record<ColorKey, string> = {
  sage: 'Neutral',
  yellow: 'Gul',
  blue: 'Blå',
  pink: 'Rosa',
  violet: 'Violet',
}

export interface ProjectColorSelectorProps {
  value: ColorKey | null
  onChange: (value: ColorKey | null) => void
  allowNone?: boolean
  label?: string
  /** Given to every swatch's radio, e.g. to make the swatches entries of a menu. */
  itemProps?: Omit<ColorSelectorItemProps, 'value' | 'color' | 'label'> & { [data: `data-${string}`]: string }
}

export function ProjectColorSelector({ value, onChange, allowNone = true, label = 'Projektfarve', itemProps }: ProjectColorSelectorProps) {
  return (
    <ColorSelector
      aria-label={label}
      className="flow-color-selector project-swatches"
      value={value ?? 'none'}
      onValueChange={(next) => onChange(next === 'none' ? null : (next as ColorKey))}
    >
      <ColorSelectorGroup>
        {allowNone && (
          <ColorSelectorItem {...itemProps} value="none" color="transparent" label="Ingen projektfarve" className="no-color">
            <X aria-hidden="true" />
          </ColorSelectorItem>
        )}
        {colorKeys.map((key) => (
          <ColorSelectorItem {...itemProps} key={key} value={key} color={`var(--task-${key})`} label={`${label} ${colorKeyNames[key]}`} />
        ))}
      </ColorSelectorGroup>
    </ColorSelector>
  )
}

export const accentSwatches: readonly { value: string; name: string }[] = [
  { value: '#85859a', name: 'Grafit' },
  { value: '#6388bc', name: 'Blå' },
  { value: '#ab83b4', name: 'Lavendel' },
  { value: '#bd8f67', name: 'Sand' },
  { value: '#b8798b', name: 'Rosa' },
  { value: '#759786', name: 'Salvie' },
  { value: '#c77922', name: 'Orange' },
  { value: '#9650e4', name: 'Violet' },
]

/** The eight accents, plus the current value as its own swatch when it is none of them exactly. */
export function accentSwatchList(value: string): readonly { value: string; name: string }[] {
  return accentSwatches.some((swatch) => swatch.value === value)
    ? accentSwatches
    : [...accentSwatches, { value, name: 'Egen farve' }]
}

// The native colour input only holds lower-case #rrggbb.
const colorInputValue = (value: string) => (/^#[0-9a-f]{6}$/i.test(value) ? value.toLowerCase() : '#000000')

export interface AccentColorSelectorProps {
  value: string
  onChange: (value: string) => void
  label?: string
}

export function AccentColorSelector({ value, onChange, label = 'Farve' }: AccentColorSelectorProps) {
  return (
    <div className="accent-selector">
      <ColorSelector aria-label={label} className="flow-color-selector" value={value} onValueChange={onChange}>
        <ColorSelectorGroup>
          {accentSwatchList(value).map((swatch) => (
            <ColorSelectorItem
              key={swatch.value}
              value={swatch.value}
              color={dataColor(swatch.value)}
              label={`${label} ${swatch.name}`}
            />
          ))}
        </ColorSelectorGroup>
      </ColorSelector>
      <label className="custom-color-input">
        Egen farve
        <input
          type="color"
          aria-label={`Egen ${label.toLowerCase()}`}
          value={colorInputValue(value)}
          onChange={(event) => onChange(event.target.value)}
        />
      </label>
    </div>
  )
}
