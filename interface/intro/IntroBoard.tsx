import { motion } from 'motion/react'
import { Check, Grip } from 'lucide-react'
import { useMotionOff } from '../kit/motion'

interface BoardState {
  label: string
  violet: readonly [number, number]
  finished: boolean
  blue: readonly [number, number]
  caption: string
}

// The notes' offsets from their resting place, in the 640 × 390 px design frame.
export const introBoardStates: readonly BoardState[] = [
  { label: 'Et projektboard med faser og opgaver', violet: [0, 0], finished: false, blue: [185, 15], caption: 'Alt har sin plads' },
  { label: 'Et kort flyttes til næste dag og to kort stables', violet: [185, 18], finished: false, blue: [0, 148], caption: 'Alt har sin plads' },
  { label: 'To kort forbindes, og den første opgave afsluttes', violet: [0, 0], finished: true, blue: [185, 130], caption: 'Én opgave tættere på målet' },
]

const noteSpring = { type: 'spring', stiffness: 140, damping: 24, mass: 1 } as const
const drawEase = [0, 0, 0.58, 1] as const

/** The slides' illustration: two notes on a small board, moved, stacked and linked step by step. */
export function IntroBoard({ step }: { step: 0 | 1 | 2 }) {
  const reduced = useMotionOff()
  const state = introBoardStates[step]
  const move = reduced ? { duration: 0 } : noteSpring
  return (
    <div className="intro-board" role="img" aria-label={state.label}>
      <div className="intro-days">
        <span>Mandag</span>
        <span>Tirsdag</span>
        <span>Onsdag</span>
      </div>
      <div className="intro-lane">
        <span>01 / Grundlag</span>
        <div />
        <div />
        <div />
      </div>
      <div className="intro-lane second">
        <span>02 / Udførelse</span>
        <div />
        <div />
        <div />
      </div>
      <motion.div
        className="intro-note first"
        initial={{ x: 0, y: 0 }}
        animate={{ x: state.violet[0], y: state.violet[1] }}
        transition={move}
      >
        <span className="intro-card-label">
          Grundlag <Grip size={13} />
        </span>
        <strong>{state.finished ? 'Retningen er klar' : 'En god begyndelse'}</strong>
        <span className="intro-card-footer">
          {state.finished ? (
            <>
              <Check size={14} /> Afsluttet
            </>
          ) : (
            '1 dag · Klar til start'
          )}
        </span>
        <i className="intro-port" />
      </motion.div>
      {/* The stack keeps the library's default entry, and leaves at once. */}
      {step === 1 && (
        <motion.div className="intro-stack" initial={{ opacity: 0, y: 12 }} animate={{ opacity: 1, y: 0 }}>
          <span>Skitsér løsningen</span>
          <span>Gennemgå detaljerne</span>
        </motion.div>
      )}
      <motion.div
        className="intro-note blue"
        initial={{ x: 0, y: 0 }}
        animate={{ x: state.blue[0], y: state.blue[1] }}
        transition={move}
      >
        <span className="intro-card-label">
          Udførelse <Grip size={13} />
        </span>
        <strong>Dit næste skridt</strong>
        <span className="intro-card-footer">2 dage · I gang</span>
        <i className="intro-port incoming" />
      </motion.div>
      {step === 2 && (
        // One unit per board pixel at every board width, so the path's ends stay on the ports the notes draw.
        <svg className="intro-connection" viewBox="0 0 640 390" preserveAspectRatio="xMinYMin slice" aria-hidden="true">
          <motion.path
            d="M 310 163 C 355 163, 285 294, 332 294"
            fill="none"
            stroke="currentColor"
            strokeWidth={3}
            initial={{ pathLength: reduced ? 1 : 0 }}
            animate={{ pathLength: 1 }}
            transition={reduced ? { duration: 0 } : { duration: 0.75, delay: 0.25, ease: drawEase }}
          />
        </svg>
      )}
      <div className="intro-board-caption">
        <span className="intro-status-dot" /> {state.caption}
      </div>
    </div>
  )
}
