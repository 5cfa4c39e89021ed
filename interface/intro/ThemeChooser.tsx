import { useId, useRef, useState, type KeyboardEvent } from 'react'
import { AnimatePresence, motion } from 'motion/react'
import { ChevronDown } from 'lucide-react'
import { nextIndex } from '../kit/list-keys'
import { useMotionOff } from '../kit/motion'
import type { Settings } from '../model/schema'
import { appStore } from '../state/store'
import './theme-chooser.css'

type ThemePreference = Settings['theme']

export interface ThemeOption {
  id: ThemePreference
  name: string
  description: string
  color: string
}

export const themeOptions: readonly ThemeOption[] = [
  { id: 'light', name: 'Light', description: 'Lyse flader. Klar kontrast.', color: 'linear-gradient(135deg,#fff,#d5cce8)' },
  { id: 'dark', name: 'Dark', description: 'Dybe farver. Mørke flader.', color: 'linear-gradient(135deg,#7950ce,#15131d)' },
  { id: 'system', name: 'System', description: 'Følg dit systemtema.', color: 'linear-gradient(135deg,#f1eafb 48%,#211936 52%)' },
]

const lineEase = [0, 0, 0.58, 1] as const
const panelEase = [0.42, 0, 0.58, 1] as const
const chevronSpring = { type: 'spring', stiffness: 150, damping: 12, mass: 1 } as const
// The swatches have no reduced-motion case of their own: the root's motion configuration decides.
const swatchSpring = { type: 'spring', stiffness: 200, damping: 25 } as const

function chooseTheme(theme: ThemePreference): void {
  appStore.getState().setSettings({ theme })
}

/** The collapsible theme panel of the intro and the settings; a choice is written at once, without undo. */
export function ThemeChooser() {
  const [open, setOpen] = useState(false)
  // Two choosers on one page never swap swatches.
  const prefix = useId()
  const theme = appStore((state) => state.workspace?.settings.theme ?? 'system')
  const reduced = useMotionOff()
  const chosen = themeOptions.find((option) => option.id === theme) ?? themeOptions[2]

  const header = useRef<HTMLButtonElement>(null)
  const rows = useRef<(HTMLButtonElement | null)[]>([])
  // A radio group: one Tab stop, the arrows move and choose; the panel stays open until a row is pressed.
  const onRowKey = (event: KeyboardEvent<HTMLButtonElement>, at: number) => {
    const key = event.key === 'ArrowRight' ? 'ArrowDown' : event.key === 'ArrowLeft' ? 'ArrowUp' : event.key
    const to = nextIndex(key, at, themeOptions.length, true)
    if (to === null) return
    event.preventDefault()
    rows.current[to]?.focus()
    chooseTheme(themeOptions[to].id)
  }
  const select = (id: ThemePreference, row: HTMLButtonElement) => {
    chooseTheme(id)
    setOpen(false)
    // The chosen row leaves with the panel: keyboard focus goes back to the header, not out of the chooser.
    if (row === document.activeElement) header.current?.focus()
  }

  return (
    <div className="spectrum-switcher">
      <button
        ref={header}
        type="button"
        className="spectrum-header"
        aria-label={`Vælg udseende: Dit farvespektrum ${chosen.name} valgt`}
        aria-expanded={open}
        onClick={() => setOpen((value) => !value)}
      >
        <span>
          <strong>Dit farvespektrum</strong>{' '}
          <AnimatePresence mode="wait" initial={false}>
            <motion.small
              key={chosen.id}
              initial={{ opacity: 0, y: 3, filter: 'blur(2px)' }}
              animate={{ opacity: 1, y: 0, filter: 'blur(0px)' }}
              exit={{ opacity: 0, y: -3 }}
              transition={{ duration: reduced ? 0 : 0.2, ease: lineEase }}
            >
              {chosen.name} valgt
            </motion.small>
          </AnimatePresence>
        </span>
        <span className="spectrum-swatches">
          {!open &&
            themeOptions.map((option) => (
              <motion.i
                key={option.id}
                layoutId={`${prefix}-${option.id}`}
                style={{ background: option.color }}
                initial={false}
                animate={{ rotate: 0 }}
                transition={swatchSpring}
              />
            ))}
        </span>
        <motion.span
          className="forge-spectrum-chevron"
          initial={false}
          animate={{ rotate: open ? 180 : 0 }}
          transition={reduced ? { duration: 0 } : chevronSpring}
        >
          <ChevronDown size={16} />
        </motion.span>
      </button>
      <AnimatePresence initial={false}>
        {open && (
          <motion.div
            className="spectrum-options"
            initial={{ height: 0, opacity: 0 }}
            animate={{ height: 'auto', opacity: 1 }}
            exit={{ height: 0, opacity: 0 }}
            transition={{ duration: reduced ? 0 : 0.3, ease: panelEase }}
            role="radiogroup"
            aria-label="Vælg udseende"
          >
            {themeOptions.map((option, at) => (
              <button
                key={option.id}
                ref={(row) => {
                  rows.current[at] = row
                }}
                type="button"
                role="radio"
                aria-checked={option.id === chosen.id}
                tabIndex={option.id === chosen.id ? 0 : -1}
                aria-label={`Tema ${option.name}`}
                onClick={(event) => select(option.id, event.currentTarget)}
                onKeyDown={(event) => onRowKey(event, at)}
              >
                <motion.i
                  layoutId={`${prefix}-${option.id}`}
                  style={{ background: option.color }}
                  initial={{ rotate: 0 }}
                  animate={{ rotate: 90 }}
                  transition={swatchSpring}
                />
                <span>
                  <strong>{option.name}</strong>
                  <small>{option.description}</small>
                </span>
              </button>
            ))}
          </motion.div>
        )}
      </AnimatePresence>
    </div>
  )
}
