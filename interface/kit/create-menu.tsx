import { useLayoutEffect, useRef, useState, type RefObject } from 'react'
import { flushSync } from 'react-dom'
import { motion } from 'motion/react'
import { Plus, X } from 'lucide-react'
import { Button, type ButtonProps } from './button'
import { cn } from './cn'
import { useApproach, useArmed } from './approach'
import { holdTypedKeys, type TypedKeysHold } from './menu-typing'
import { useMotionOff } from './motion'
import { Popover, PopoverContent, PopoverTrigger } from './popover'
import './field-widgets.css'

export interface CreateMenuItem {
  label: string
  description?: string
  color?: string
  disabled?: boolean
  onSelect: () => void
}

/** Entries arrive one after another, the sixth and later together. */
export function createEntryDelay(index: number): number {
  return 0.03 + Math.min(index, 5) * 0.012
}

export interface CreateMenuProps {
  label: string
  items: readonly CreateMenuItem[]
  className?: string
}

/**
 * A button that opens a menu of things to create. The phase column draws one per phase, so until the pointer or the
 * focus first reaches it the menu is a plain button of the same look; then the button is replaced by the menu's
 * trigger, a focused one handing its focus over.
 */
export function CreateMenu(props: CreateMenuProps) {
  const trigger = useRef<HTMLButtonElement>(null)
  const standIn = useRef<HTMLButtonElement>(null)
  // A focused stand-in hands its focus to the trigger that replaces it.
  const approach = useApproach((build) => {
    const focused = standIn.current !== null && document.activeElement === standIn.current
    flushSync(build)
    if (focused) trigger.current?.focus({ preventScroll: true })
  })
  const [open, setOpen] = useState(false)
  if (useArmed(approach).armed) return <ArmedCreateMenu {...props} open={open} setOpen={setOpen} trigger={trigger} />

  return (
    <CreateMenuButton
      ref={standIn}
      label={props.label}
      className={props.className}
      aria-haspopup="dialog"
      aria-expanded={false}
      onPointerEnter={() => approach.arm('none')}
      onFocus={() => approach.arm('focus')}
      onClick={() => {
        // A click that came without the pointer or the focus (a script's) opens the menu at once.
        approach.arm('open')
        setOpen(true)
      }}
    />
  )
}

/** The button's look, the same before and after the menu is made. */
function CreateMenuButton({ label, className = '', ...props }: ButtonProps & { label: string }) {
  return (
    <Button {...props} className={cn('create-menu-trigger', className)} aria-label={label}>
      <Plus size={16} />
      {label}
    </Button>
  )
}

interface ArmedCreateMenuProps extends CreateMenuProps {
  open: boolean
  setOpen: (open: boolean) => void
  trigger: RefObject<HTMLButtonElement | null>
}

function ArmedCreateMenu({ label, items, className = '', open, setOpen, trigger }: ArmedCreateMenuProps) {
  const chosen = useRef(false)
  const surface = useRef<HTMLDivElement>(null)
  const hold = useRef<TypedKeysHold | null>(null)
  const reduce = useMotionOff()

  // A title typed at once after the click that opened the menu picks nothing and makes nothing on the page beneath.
  useLayoutEffect(() => {
    if (!open) return
    hold.current?.stop()
    const current = holdTypedKeys(window, () => surface.current)
    hold.current = current
    return () => current.closed()
  }, [open])

  return (
    <Popover
      open={open}
      onOpenChange={(next) => {
        if (next) chosen.current = false
        setOpen(next)
      }}
    >
      <PopoverTrigger asChild>
        <CreateMenuButton ref={trigger} label={label} className={className} />
      </PopoverTrigger>
      <PopoverContent
        align="end"
        sideOffset={6}
        aria-label={`${label} · opret-menu`}
        className="create-menu-popover max-h-[min(520px,75vh)] w-[292px] overflow-y-auto p-0"
        onOpenAutoFocus={(event) => {
          // The first entry takes the focus, so Enter or Space picks it.
          const first = surface.current?.querySelector<HTMLElement>('.create-menu-item:not(:disabled)')
          if (!first) return
          event.preventDefault()
          first.focus({ preventScroll: true })
        }}
        onCloseAutoFocus={(event) => {
          // After a choice the focus stays where the entry's action put it.
          if (chosen.current) event.preventDefault()
        }}
      >
        <motion.div
          ref={surface}
          className="create-menu-surface"
          initial={reduce ? false : { scaleY: 0.98, opacity: 0, filter: 'blur(4px)' }}
          animate={{ scaleY: 1, opacity: 1, filter: 'blur(0px)' }}
          transition={reduce ? { duration: 0 } : { type: 'spring', bounce: 0.3, duration: 0.18 }}
        >
          <div className="create-menu-header">
            <strong>{label}</strong>
            <button type="button" className="creation-close" aria-label="Luk opret-menu" onClick={() => setOpen(false)}>
              <X size={17} />
            </button>
          </div>
          <div className="create-menu-items">
            {items.map((item, index) => (
              <motion.button
                key={`${index}-${item.label}`}
                type="button"
                className="create-menu-item"
                disabled={item.disabled}
                initial={reduce ? false : { y: 4, opacity: 0, filter: 'blur(4px)' }}
                animate={{ y: 0, opacity: item.disabled ? 0.4 : 1, filter: 'blur(0px)' }}
                transition={reduce ? { duration: 0 } : { duration: 0.2, delay: createEntryDelay(index) }}
                onClick={() => {
                  if (item.disabled) return
                  chosen.current = true
                  // The keys that follow a choice belong to what the entry opens.
                  hold.current?.stop()
                  // Run while the entry still has the focus, so a dialog or panel it opens notes the menu as its opener.
                  flushSync(() => item.onSelect())
                  setOpen(false)
                }}
              >
                {item.color ? (
                  <span className="phase-color-chip" style={{ backgroundColor: item.color }} />
                ) : (
                  <Plus size={17} />
                )}
                <span>
                  <span className="create-menu-label">{item.label}</span>
                  {item.description && <span className="create-menu-description">{item.description}</span>}
                </span>
              </motion.button>
            ))}
          </div>
        </motion.div>
      </PopoverContent>
    </Popover>
  )
}
