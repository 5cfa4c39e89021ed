import { AnimatePresence, motion } from 'motion/react'
import { Check, CircleAlert } from 'lucide-react'
import { appStore } from '../state/store'
import { useSaveAnnouncement } from './shown-save-status'

// The toast keeps its fade whatever the animations setting says.
const toastTransition = { duration: 0.18 }

export function Toast() {
  const text = appStore((state) => state.toast)
  const failed = appStore((state) => state.toastFailed)
  const announcement = useSaveAnnouncement()
  // The status region stays on the page, empty between messages: a screen reader announces what comes into a region
  // it already knows, not a region that arrives with its text.
  // The explicit politeness keeps the region out of what an open dialog hides from screen readers.
  return (
    <div role="status" aria-live="polite">
      <span className="sr-only">{announcement}</span>
      <AnimatePresence>
        {text !== '' && (
          <motion.div
            key="toast"
            className={failed ? 'toast failed' : 'toast'}
            initial={{ opacity: 0, y: 12, scale: 0.97 }}
            animate={{ opacity: 1, y: 0, scale: 1 }}
            exit={{ opacity: 0, y: 6 }}
            transition={toastTransition}
          >
            {failed ? <CircleAlert size={15} aria-hidden /> : <Check size={15} aria-hidden />}
            {text}
          </motion.div>
        )}
      </AnimatePresence>
    </div>
  )
}
