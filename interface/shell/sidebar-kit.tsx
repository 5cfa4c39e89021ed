import { Children, useId, useState, type ComponentProps, type KeyboardEvent, type ReactNode } from 'react'
import { createPortal } from 'react-dom'
import { AnimatePresence, LayoutGroup, motion } from 'motion/react'
import { ChevronRight } from 'lucide-react'
import { easeOut, springLayout, springPress, springSettle, springToggle, useMotionOff } from '../kit/motion'
import { pageScale } from '../kit/page-scale'

// The sidebar's own small components: its column, links, labels, tree toggles, branches and hover label.

const still = { duration: 0 } as const
const widthSpring = { type: 'spring', stiffness: 380, damping: 35, mass: 0.75 } as const

export const sidebarWidth = { open: 232, collapsed: 72 } as const

export function Sidebar({ collapsed, children }: { collapsed: boolean; children: ReactNode }) {
  const reduce = useMotionOff()
  return (
    // Named, so the active surface glides between this sidebar's links only.
    <LayoutGroup id="vestrand-sidebar">
      <motion.aside
        className="sidebar dravo-sidebar"
        initial={false}
        animate={{ width: collapsed ? sidebarWidth.collapsed : sidebarWidth.open }}
        transition={reduce ? still : widthSpring}
      >
        {children}
      </motion.aside>
    </LayoutGroup>
  )
}

/** The links between the search and the bottom row: they scroll on their own, so a short or zoomed window hides none. */
export function SidebarScroll({ children }: { children: ReactNode }) {
  // The active surface glides between links measured inside this scrolled box.
  return (
    <motion.div className="sidebar-scroll" layoutScroll>
      {children}
    </motion.div>
  )
}

type LinkProps = Omit<ComponentProps<typeof motion.button>, 'children'> & { active?: boolean; children?: ReactNode }

export function SidebarLink({ active = false, children, className, ...props }: LinkProps) {
  const reduce = useMotionOff()
  return (
    <motion.button
      type="button"
      className={['side-link', 'sidebar-motion-link', active && 'active', className].filter(Boolean).join(' ')}
      whileTap={reduce ? undefined : { scale: 0.98 }}
      transition={reduce ? still : springPress}
      // The current view is read out, not only drawn by the gliding surface.
      aria-current={active ? 'page' : undefined}
      {...props}
    >
      {active && <motion.span className="sidebar-active-surface" layoutId="sidebar-active" transition={reduce ? still : springLayout} />}
      {children}
    </motion.button>
  )
}

export function SidebarLabel({ collapsed, children }: { collapsed: boolean; children: ReactNode }) {
  const reduce = useMotionOff()
  const transition = reduce ? still : collapsed ? { duration: 0.12, ease: easeOut } : { duration: 0.2, delay: 0.08, ease: easeOut }
  return (
    <motion.span
      className="sidebar-motion-label"
      aria-hidden={collapsed || undefined}
      initial={false}
      animate={collapsed ? { opacity: 0, x: -4, width: 0 } : { opacity: 1, x: 0, width: 'auto' }}
      transition={transition}
    >
      {children}
    </motion.span>
  )
}

export interface SidebarTreeToggleProps {
  open: boolean
  label: string
  controls: string
  onChange: (open: boolean) => void
}

export function SidebarTreeToggle({ open, label, controls, onChange }: SidebarTreeToggleProps) {
  const reduce = useMotionOff()
  const onKeyDown = (event: KeyboardEvent<HTMLButtonElement>) => {
    if (event.key !== 'ArrowLeft' && event.key !== 'ArrowRight') return
    event.preventDefault()
    onChange(event.key === 'ArrowRight')
  }
  return (
    <button
      type="button"
      className="sidebar-tree-toggle"
      aria-label={open ? `Fold ${label} sammen` : `Åbn ${label}`}
      aria-expanded={open}
      aria-controls={controls}
      onClick={() => onChange(!open)}
      onKeyDown={onKeyDown}
    >
      <motion.span initial={false} animate={{ rotate: open ? 90 : 0 }} transition={reduce ? still : springToggle}>
        <ChevronRight size={13} />
      </motion.span>
    </button>
  )
}

/** How long the child at `index` waits before it enters: a short stagger that stops growing after the fifth. */
export function branchEntryDelay(index: number): number {
  return Math.min(index * 0.025, 0.1)
}

export interface SidebarBranchProps {
  open: boolean
  id: string
  nested?: boolean
  children: ReactNode
}

export function SidebarBranch({ open, id, nested = false, children }: SidebarBranchProps) {
  const reduce = useMotionOff()
  const items = Children.toArray(children).filter((child) => child !== '')
  return (
    // Present from the first render without animating; later opening and closing grow and shrink it.
    <AnimatePresence initial={false}>
      {open && (
        <motion.div
          key="branch"
          id={id}
          className={nested ? 'sidebar-tree-branch is-nested' : 'sidebar-tree-branch'}
          initial={{ height: 0, opacity: 0 }}
          animate={{ height: 'auto', opacity: 1 }}
          exit={{ height: 0, opacity: 0 }}
          transition={reduce ? still : springLayout}
        >
          {nested && (
            <motion.span
              className="sidebar-tree-guide"
              aria-hidden="true"
              initial={reduce ? false : { scaleY: 0, opacity: 0 }}
              animate={{ scaleY: 1, opacity: 1 }}
              transition={reduce ? still : { duration: 0.3, ease: easeOut }}
            />
          )}
          {items.map((child, index) => (
            <motion.div
              key={(child as { key?: string | null }).key ?? index}
              layout={reduce ? false : 'position'}
              initial={reduce ? false : { opacity: 0, y: -6 }}
              animate={{ opacity: 1, y: 0 }}
              transition={reduce ? still : { duration: 0.22, ease: easeOut, delay: branchEntryDelay(index) }}
            >
              {child}
            </motion.div>
          ))}
        </motion.div>
      )}
    </AnimatePresence>
  )
}

/** Where the hover label goes for an anchor box, in window px: above it, kept inside the window. */
export function hoverHintPosition(box: { left: number; top: number }, innerWidth: number): { left: number; top: number } {
  return { left: Math.max(8, Math.min(innerWidth - 190, box.left)), top: Math.max(8, box.top - 46) }
}

const hiddenHint = { opacity: 0, scale: 0.96, clipPath: 'inset(92% 0% 0% 0% round 12px)' }
const shownHint = { opacity: 1, scale: 1, clipPath: 'inset(0% 0% 0% 0% round 12px)' }
const hintTransition = { ...springSettle, clipPath: { duration: 0.32, ease: easeOut } }

export function SidebarHoverHint({ label, children }: { label: string; children: ReactNode }) {
  const reduce = useMotionOff()
  const id = useId()
  const [place, setPlace] = useState<{ left: number; top: number } | null>(null)

  const show = (element: HTMLElement) => {
    const box = element.getBoundingClientRect()
    const at = hoverHintPosition(box, window.innerWidth)
    // The label lives in the zoomed page, so window px become page px.
    const scale = pageScale()
    setPlace({ left: at.left / scale, top: at.top / scale })
  }
  const hide = () => setPlace(null)

  return (
    <span
      className="sidebar-hover-anchor"
      aria-describedby={place ? id : undefined}
      onMouseEnter={(event) => show(event.currentTarget)}
      onMouseLeave={hide}
      onFocus={(event) => show(event.currentTarget)}
      onBlur={hide}
    >
      {children}
      {createPortal(
        <AnimatePresence>
          {place && (
            <motion.div
              key="hint"
              id={id}
              role="tooltip"
              className="sidebar-hover-popover"
              style={{ left: place.left, top: place.top }}
              initial={reduce ? false : hiddenHint}
              animate={shownHint}
              exit={reduce ? { opacity: 0, transition: still } : hiddenHint}
              transition={reduce ? still : hintTransition}
            >
              {label}
            </motion.div>
          )}
        </AnimatePresence>,
        document.body,
      )}
    </span>
  )
}
