import {
  useCallback,
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type KeyboardEvent as ReactKeyboardEvent,
  type PointerEvent as ReactPointerEvent,
} from 'react'
import { createPortal } from 'react-dom'
import { Check, ChevronDown } from 'lucide-react'
import { cn } from './cn'
import { claimEscape } from './escape'
import { useMotionOff } from './motion'
import { pageScale } from './page-scale'
import { scrollCloser } from './scroll-closer'
import {
  chooseSide,
  chosenIndex,
  innerRadius,
  keyHighlight,
  measures,
  openingHighlight,
  optionText,
  placeGlideMenu,
  popOutDuration,
  rowAt,
  rowPitch,
  toRecord,
  type GlideAlign,
  type GlideOption,
  type GlideOptionRecord,
  type GlideSide,
} from './glide-select-logic'
import { typeAhead } from './list-keys'
import './glide-select.css'

export type { GlideOption, GlideOptionRecord } from './glide-select-logic'

export interface GlideSelectProps {
  options?: readonly GlideOption[]
  value?: string
  defaultValue?: string
  onChange?: (value: string, option: GlideOptionRecord) => void
  placeholder?: string
  showTags?: boolean
  accentColor?: string
  surfaceColor?: string
  highlightColor?: string
  textColor?: string
  size?: string
  radius?: number
  menuWidth?: number
  placement?: GlideSide
  align?: GlideAlign
  popDuration?: number
  glideDuration?: number
  rememberPosition?: boolean
  disabled?: boolean
  ariaLabel?: string
  className?: string
}

type MenuState = 'closed' | 'open' | 'closing'

const defaultOptions: readonly GlideOption[] = ['One', 'Two', 'Three']

export function GlideSelect({
  options: rawOptions = defaultOptions,
  value,
  defaultValue = '',
  onChange,
  placeholder = 'Select…',
  showTags = true,
  accentColor = '#f5f5f5',
  surfaceColor = '#27272a',
  highlightColor = '#3f3f46',
  textColor = '#f5f5f5',
  size = 'md',
  radius = 10,
  menuWidth = 176,
  placement = 'bottom',
  align = 'left',
  popDuration = 180,
  glideDuration = 220,
  rememberPosition = true,
  disabled = false,
  ariaLabel = 'Select',
  className,
}: GlideSelectProps) {
  const id = useId()
  const listId = `${id}-list`
  const options = rawOptions.map(toRecord)
  const [ownValue, setOwnValue] = useState(defaultValue)
  const current = value ?? ownValue
  const chosen = chosenIndex(options, current)
  const [state, setState] = useState<MenuState>('closed')
  const [highlighted, setHighlighted] = useState<number | null>(null)
  const [side, setSide] = useState<GlideSide>(placement)
  const [container, setContainer] = useState<HTMLElement | null>(null)
  const [swap, setSwap] = useState(false)

  const rootRef = useRef<HTMLDivElement>(null)
  const triggerRef = useRef<HTMLButtonElement>(null)
  const menuRef = useRef<HTMLDivElement>(null)
  const listRef = useRef<HTMLDivElement>(null)
  const pillRef = useRef<HTMLSpanElement>(null)
  const instant = useRef(false)
  const pillShown = useRef(false)
  const press = useRef<{ pointerId: number; listTop: number } | null>(null)
  const closingTimer = useRef<ReturnType<typeof setTimeout> | null>(null)

  const m = measures(size)
  const pitch = rowPitch(m.row)
  const popOut = popOutDuration(popDuration)
  const vars = {
    '--gs-accent': accentColor,
    '--gs-surface': surfaceColor,
    '--gs-highlight': highlightColor,
    '--gs-text': textColor,
    '--gs-radius': `${radius}px`,
    '--gs-inner-radius': `${innerRadius(radius)}px`,
    '--gs-chip': `${m.chip}px`,
    '--gs-row': `${m.row}px`,
    '--gs-font': `${m.font}px`,
    '--gs-menu-w': `${menuWidth}px`,
    '--gs-pop': `${popDuration}ms`,
    '--gs-pop-out': `${popOut}ms`,
    '--gs-glide': `${glideDuration}ms`,
    '--gs-origin': `${side === 'bottom' ? 'top' : 'bottom'} ${align}`,
  } as CSSProperties

  const clearTimer = () => {
    if (closingTimer.current !== null) clearTimeout(closingTimer.current)
    closingTimer.current = null
  }

  const closeInstant = useCallback(() => {
    clearTimer()
    setHighlighted(null)
    setState('closed')
  }, [])

  const closePop = useCallback(() => {
    clearTimer()
    setHighlighted(null)
    setState('closing')
    closingTimer.current = setTimeout(() => {
      closingTimer.current = null
      setState('closed')
    }, popOut + 20)
  }, [popOut])

  const openMenu = (byKey: boolean) => {
    if (disabled) return
    clearTimer()
    instant.current = true
    const root = rootRef.current
    setContainer((root?.closest<HTMLElement>('[role="dialog"]') ?? document.body) as HTMLElement)
    setHighlighted(openingHighlight(chosen, byKey, options.length))
    setState('open')
  }

  const choose = (index: number, byPointer: boolean) => {
    const option = options[index]
    if (!option) {
      closeInstant()
      return
    }
    if (option.value !== current) {
      if (value === undefined) setOwnValue(option.value)
      onChange?.(option.value, option)
      if (byPointer) setSwap(true)
    }
    closeInstant()
    triggerRef.current?.focus({ preventScroll: true })
  }

  // Place the menu each time it opens, before the frame is drawn.
  useLayoutEffect(() => {
    const menu = menuRef.current
    const trigger = triggerRef.current
    const root = rootRef.current
    if (state !== 'open' || !menu || !trigger || !root || !container) return
    // Work in the page's own px: window and element boxes are zoomed by the interface scale.
    const scale = pageScale()
    const css = (rect: DOMRect) => ({
      top: rect.top / scale,
      bottom: rect.bottom / scale,
      left: rect.left / scale,
      right: rect.right / scale,
      width: rect.width / scale,
      height: rect.height / scale,
    })
    const inBody = container === document.body
    const box = inBody ? null : css(container.getBoundingClientRect())
    const limits = box ? { top: box.top, bottom: box.bottom } : { top: 0, bottom: window.innerHeight / scale }
    // The menu sits outside the root, so it inherits none of its variables.
    for (const name of Array.from(root.style)) {
      if (name.startsWith('--gs-')) menu.style.setProperty(name, root.style.getPropertyValue(name))
    }
    menu.style.setProperty('--gs-ease-out', 'cubic-bezier(.23, 1, .32, 1)')
    const triggerBox = css(trigger.getBoundingClientRect())
    const menuBox = css(menu.getBoundingClientRect())
    const opened = chooseSide(placement, triggerBox, menuBox.height, limits)
    const placed = placeGlideMenu(
      opened,
      align,
      { ...triggerBox, width: css(root.getBoundingClientRect()).width },
      box ? { top: box.top + container.clientTop, left: box.left + container.clientLeft } : { top: 0, left: 0 },
      menuBox,
    )
    const scrollTop = inBody ? 0 : container.scrollTop
    const scrollLeft = inBody ? 0 : container.scrollLeft
    Object.assign(menu.style, {
      position: inBody ? 'fixed' : 'absolute',
      top: `${placed.top + scrollTop}px`,
      left: `${placed.left + scrollLeft}px`,
      minWidth: `${placed.minWidth}px`,
      zIndex: '100',
    })
    menu.style.setProperty('--gs-origin', placed.origin)
    setSide(opened)
    // Restart the transition from the closed look; opening always jumps, so it shows at once.
    menu.style.transitionDuration = '0ms'
    menu.dataset.state = 'closed'
    void menu.offsetWidth
    menu.dataset.state = 'open'
    void menu.offsetWidth
    menu.style.removeProperty('transition-duration')
    const pill = pillRef.current
    if (pill) {
      pill.style.transition = 'none'
      pill.style.transform = `translateY(${Math.max(0, chosen) * pitch}px)`
      pill.style.opacity = '0'
      void pill.offsetWidth
      pill.style.removeProperty('transition')
      pillShown.current = false
    }
    // Placement runs once per opening; later renders must not move the menu.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [state, container])

  // The pill follows the highlighted row.
  useLayoutEffect(() => {
    const pill = pillRef.current
    if (state !== 'open' || !pill) return
    if (highlighted === null) {
      pill.style.opacity = '0'
      pillShown.current = false
      return
    }
    const jump = instant.current || !pillShown.current
    if (jump) {
      pill.style.transition = 'opacity .15s ease'
      pill.style.transform = `translateY(${highlighted * pitch}px)`
      void pill.offsetWidth
      pill.style.removeProperty('transition')
    } else {
      pill.style.transform = `translateY(${highlighted * pitch}px)`
    }
    pill.style.opacity = '1'
    pillShown.current = true
    instant.current = false
  }, [highlighted, state, pitch])

  // Presses outside close by pop; a scroll anywhere outside the menu closes at once.
  useEffect(() => {
    if (state === 'closed') return
    const scrolls = scrollCloser(triggerRef.current ?? document.documentElement)
    const onPress = (event: PointerEvent) => {
      const target = event.target as Node | null
      if (target && (rootRef.current?.contains(target) || menuRef.current?.contains(target))) return
      closePop()
    }
    const onScroll = (event: Event) => {
      const target = event.target as Node | null
      if ((target && menuRef.current?.contains(target)) || !scrolls.closes()) return
      closeInstant()
    }
    document.addEventListener('pointerdown', onPress, true)
    document.addEventListener('scroll', onScroll, true)
    return () => {
      scrolls.stop()
      document.removeEventListener('pointerdown', onPress, true)
      document.removeEventListener('scroll', onScroll, true)
    }
  }, [state, closePop, closeInstant])

  // The Escape is taken before the layers under the menu see it (a dialog listens on the document), as the kit's other layers take theirs.
  useEffect(() => {
    if (state !== 'open') return
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== 'Escape' || event.isComposing) return
      event.preventDefault()
      claimEscape(event)
      closeInstant()
    }
    window.addEventListener('keydown', onKey, true)
    return () => window.removeEventListener('keydown', onKey, true)
  }, [state, closeInstant])

  useEffect(() => {
    if (disabled && state !== 'closed') closeInstant()
  }, [disabled, state, closeInstant])

  useEffect(() => clearTimer, [])

  const onTriggerKeyDown = (event: ReactKeyboardEvent<HTMLButtonElement>) => {
    const key = event.key
    if (state !== 'open') {
      if (key === 'Enter' || key === ' ' || key === 'ArrowDown' || key === 'ArrowUp') {
        event.preventDefault()
        openMenu(true)
      }
      return
    }
    const at = highlighted ?? (chosen >= 0 ? chosen : 0)
    if (key === 'ArrowDown' || key === 'ArrowUp' || key === 'Home' || key === 'End') {
      event.preventDefault()
      instant.current = true
      setHighlighted(keyHighlight(key, highlighted, chosen, options.length))
    } else if (key === 'Enter' || key === ' ') {
      event.preventDefault()
      choose(at, false)
    } else if (key === 'Tab') {
      closeInstant()
    } else if (key.length === 1 && !event.ctrlKey && !event.altKey && !event.metaKey && options.length > 0) {
      const match = typeAhead(options.map(optionText), key, at)
      if (match !== null) {
        event.preventDefault()
        instant.current = true
        setHighlighted(match)
      }
    }
  }

  const onTriggerPointerDown = (event: ReactPointerEvent<HTMLButtonElement>) => {
    if (event.button !== 0 || disabled) return
    triggerRef.current?.focus({ preventScroll: true })
    if (state === 'open') closePop()
    else openMenu(false)
  }

  const rowUnder = (clientY: number, listTop: number) =>
    rowAt((clientY - listTop) / pageScale(), 0, pitch, options.length)

  const endPress = () => {
    press.current = null
    if (!rememberPosition) setHighlighted(null)
  }

  const listHandlers = {
    onPointerDown: (event: ReactPointerEvent<HTMLDivElement>) => {
      const list = event.currentTarget
      try {
        list.setPointerCapture(event.pointerId)
      } catch {
        // a press that cannot be captured still works while it stays over the list
      }
      const listTop = list.getBoundingClientRect().top
      press.current = { pointerId: event.pointerId, listTop }
      instant.current = true
      setHighlighted(rowUnder(event.clientY, listTop))
    },
    onPointerMove: (event: ReactPointerEvent<HTMLDivElement>) => {
      const held = press.current
      if (held) {
        if (held.pointerId !== event.pointerId) return
        const row = rowUnder(event.clientY, held.listTop)
        if (row !== null && row !== highlighted) setHighlighted(row)
        return
      }
      if (event.pointerType === 'touch') return
      const row = rowUnder(event.clientY, event.currentTarget.getBoundingClientRect().top)
      if (row !== null && row !== highlighted) setHighlighted(row)
    },
    onPointerLeave: () => {
      if (!press.current && !rememberPosition) setHighlighted(null)
    },
    onPointerUp: (event: ReactPointerEvent<HTMLDivElement>) => {
      const held = press.current
      if (!held || held.pointerId !== event.pointerId) return
      const row = rowUnder(event.clientY, held.listTop)
      press.current = null
      if (row !== null) choose(row, true)
      else endPress()
    },
    onPointerCancel: (event: ReactPointerEvent<HTMLDivElement>) => {
      if (press.current?.pointerId === event.pointerId) endPress()
    },
    onLostPointerCapture: (event: ReactPointerEvent<HTMLDivElement>) => {
      if (press.current?.pointerId === event.pointerId) endPress()
    },
  }

  const chosenOption = chosen >= 0 ? options[chosen] : null

  return (
    <div
      ref={rootRef}
      className={cn('glide-select', className)}
      data-size={size}
      data-disabled={disabled ? '' : undefined}
      data-swap={swap ? '' : undefined}
      style={vars}
      onAnimationEnd={(event) => {
        if (event.animationName === 'gs-swap') setSwap(false)
      }}
    >
      <button
        ref={triggerRef}
        type="button"
        className="glide-select__trigger"
        role="combobox"
        aria-haspopup="listbox"
        aria-expanded={state === 'open'}
        aria-controls={listId}
        aria-activedescendant={state === 'open' && highlighted !== null ? `${id}-${highlighted}` : undefined}
        aria-label={ariaLabel}
        disabled={disabled}
        onPointerDown={onTriggerPointerDown}
        onKeyDown={onTriggerKeyDown}
      >
        <span key={chosenOption?.value ?? '\u0000'} className="glide-select__label" data-empty={chosenOption ? undefined : ''}>
          {chosenOption ? chosenOption.label : placeholder}
        </span>
        <span className="glide-select__chevron" aria-hidden="true">
          <ChevronDown size={14} strokeWidth={2.5} />
        </span>
      </button>
      {state !== 'closed' &&
        container &&
        createPortal(
          <div
            ref={menuRef}
            className="glide-select__menu"
            data-state={state === 'open' ? 'open' : 'closed'}
            data-side={side}
            data-align={align}
          >
            <div
              ref={listRef}
              id={listId}
              className="glide-select__list"
              role="listbox"
              aria-label={ariaLabel}
              data-live={highlighted !== null ? '' : undefined}
              {...listHandlers}
            >
              <span ref={pillRef} className="glide-select__pill" aria-hidden="true" />
              {options.map((option, index) => (
                <div
                  key={`${index}-${option.value}`}
                  id={`${id}-${index}`}
                  className="glide-select__option"
                  role="option"
                  aria-selected={index === chosen}
                  data-index={index}
                >
                  <span className="glide-select__name">{option.label}</span>
                  {showTags && option.tag != null && <span className="glide-select__tag">{option.tag}</span>}
                  <span className="glide-select__check" data-on={index === chosen ? '' : undefined} aria-hidden="true">
                    <Check size={14} strokeWidth={2.5} />
                  </span>
                </div>
              ))}
            </div>
          </div>,
          container,
        )}
    </div>
  )
}

export interface ExportGlideSelectProps {
  value: string
  onChange: (value: string) => void
  options: readonly (readonly [string, string])[]
  label: string
}

export function ExportGlideSelect({ value, onChange, options, label }: ExportGlideSelectProps) {
  const off = useMotionOff()
  return (
    <GlideSelect
      options={options.map(([optionValue, optionLabel]) => ({ value: optionValue, label: optionLabel }))}
      value={value}
      onChange={(next) => onChange(next)}
      ariaLabel={label}
      size="lg"
      menuWidth={240}
      radius={12}
      surfaceColor="var(--surface)"
      highlightColor="var(--secondary)"
      accentColor="var(--primary)"
      textColor="var(--foreground)"
      className="export-glide-select"
      popDuration={off ? 0 : 180}
      glideDuration={off ? 0 : 220}
    />
  )
}
