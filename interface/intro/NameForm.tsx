import { motion } from 'motion/react'
import { ArrowUpRight, LockKeyhole, UserRound } from 'lucide-react'
import { Button } from '../kit/button'
import { easeOut } from '../kit/motion'
import { Input } from '../kit/input'

export interface NameFormProps {
  value: string
  onChange: (value: string) => void
  onSubmit: () => void
  disabled: boolean
  reduce: boolean
}

const drawEase = [0, 0, 0.58, 1] as const

/** The intro's name field; it neither trims nor filters while typing, and submits only with a name. */
export function NameForm({ value, onChange, onSubmit, disabled, reduce }: NameFormProps) {
  const name = value.trim()
  const hasName = name !== ''
  const draw = (seconds: number) => ({ duration: reduce ? 0 : seconds, ease: drawEase })
  return (
    <motion.div
      className="forge-name-shell"
      initial={reduce ? false : { opacity: 0, y: 18 }}
      animate={{ opacity: 1, y: 0 }}
      transition={reduce ? { duration: 0 } : { duration: 0.45, delay: 0.12, ease: easeOut }}
    >
      <form
        className="forge-name-form"
        onSubmit={(event) => {
          event.preventDefault()
          if (hasName && !disabled) onSubmit()
        }}
      >
        <div className="forge-name-heading">
          <UserRound size={17} /> Dit personlige arbejdsrum
        </div>
        <div className="forge-name-body">
          <label htmlFor="onboarding-name">Dit navn</label>
          <div className="forge-name-field">
            <Input
              id="onboarding-name"
              autoFocus
              autoComplete="given-name"
              maxLength={60}
              value={value}
              placeholder="F.eks. Ilvra"
              disabled={disabled}
              onChange={(event) => onChange(event.target.value)}
            />
            <svg width={26} height={26} viewBox="0 0 26 26" aria-hidden="true">
              <motion.circle
                cx={13}
                cy={13}
                r={10}
                fill="none"
                stroke="currentColor"
                strokeWidth={1.8}
                transform="rotate(-90 13 13)"
                initial={false}
                animate={{ pathLength: hasName ? 1 : 0.15, opacity: hasName ? 1 : 0.35 }}
                transition={draw(0.3)}
              />
              <motion.path
                d="m8.5 13 3 3 6-6"
                fill="none"
                stroke="currentColor"
                strokeWidth={1.8}
                strokeLinecap="round"
                strokeLinejoin="round"
                initial={false}
                animate={{ pathLength: hasName ? 1 : 0, opacity: hasName ? 1 : 0 }}
                transition={draw(0.2)}
              />
            </svg>
          </div>
          <p className="forge-name-preview" aria-live="polite">
            {hasName ? `Hej, ${name}. Godt at se dig.` : 'Et overblik med plads til din næste idé.'}
          </p>
          <Button type="submit" disabled={!hasName || disabled}>
            Åbn mit arbejdsrum <ArrowUpRight size={16} />
          </Button>
          <span className="forge-name-local">
            <LockKeyhole size={12} /> Gemmes kun lokalt · Ingen konto
          </span>
        </div>
      </form>
    </motion.div>
  )
}
