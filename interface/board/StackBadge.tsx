import type { MouseEvent } from 'react'
import { AnimatePresence, motion } from 'motion/react'
import { ChevronDown } from 'lucide-react'
import { useMotionOff } from '../kit/motion'
import './task-card.css'

export interface StackBadgeProps {
  count: number
  open: boolean
  onToggle: () => void
}

const chevronSpring = { type: 'spring', stiffness: 150, damping: 12, mass: 1 } as const
const instant = { duration: 0 } as const

/** The stack's size on its front card; opens or closes the stack on the board. Its name begins with what it shows. */
export function StackBadge({ count, open, onToggle }: StackBadgeProps) {
  const motionOff = useMotionOff()
  const word = open ? 'Saml' : 'Vis alle'
  const onClick = (event: MouseEvent) => {
    event.stopPropagation()
    onToggle()
  }
  return (
    <button
      type="button"
      className="nodrag stack-badge forge-ripple-toggle"
      aria-label={open ? `${count} opgaver Saml kortstak` : `${count} opgaver Vis alle, fold kortstak ud`}
      aria-expanded={open}
      onClick={onClick}
    >
      <span>{count} opgaver</span>{' '}
      <AnimatePresence mode="wait" initial={false}>
        <motion.span
          key={word}
          className="stack-badge-word"
          initial={{ opacity: 0 }}
          animate={{ opacity: 1 }}
          exit={{ opacity: 0 }}
          transition={motionOff ? instant : { duration: 0.2 }}
        >
          {word}
        </motion.span>
      </AnimatePresence>
      <motion.span
        className="stack-badge-chevron"
        initial={false}
        animate={{ rotate: open ? 180 : 0 }}
        transition={motionOff ? instant : chevronSpring}
      >
        <ChevronDown size={12} />
      </motion.span>
    </button>
  )
}
