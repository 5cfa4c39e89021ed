import { motion } from 'motion/react'
import { ArrowLeft, ArrowUpRight } from 'lucide-react'
import { Button } from '../kit/button'
import { blurCleared } from '../kit/motion'
import { useResolvedTheme } from '../kit/resolved-theme'
import { BlurRevealText } from '../kit/text-effects'
import { hostStart } from '../state/platform'
import { MicroSlats } from './micro-slats/MicroSlats'
import { NameForm } from './NameForm'

export interface ProfileStepProps {
  name: string
  onName: (name: string) => void
  leaving: boolean
  onLeave: () => void
  onBack: () => void
  /** Called once the exit has played; never before `leaving`. */
  onExited: () => void
  reduced: boolean
  /** The window is drawn without a GPU: no waves behind the form. */
  softwareRendering?: boolean
}

const exitEase = [0.22, 1, 0.36, 1] as const

/** The intro's last view: the name form over the wave background, and the only way out. */
export function ProfileStep({
  name,
  onName,
  leaving,
  onLeave,
  onBack,
  onExited,
  reduced,
  softwareRendering = hostStart.softwareRendering === true,
}: ProfileStepProps) {
  const dark = useResolvedTheme() === 'dark'
  return (
    <motion.main
      className="intro-screen intro-profile"
      initial={false}
      animate={
        leaving
          ? { opacity: 0, scale: 1.08, filter: reduced ? 'blur(0px)' : 'blur(8px)' }
          : { opacity: 1, scale: 1, ...blurCleared }
      }
      transition={{ duration: reduced ? 0 : 0.45, ease: exitEase }}
      onAnimationComplete={() => {
        if (leaving) onExited()
      }}
    >
      <div className="intro-micro-background" aria-hidden="true">
        {/* Drawn in software, the waves' canvas makes the whole window composite on the CPU for each of its frames and
            for every caret blink even while they stand still: two to four cores busy at about 15 frames a second, and
            each key in the name field waiting for its frame. There the background colour shows instead, as it does
            where WebGL2 is missing. */}
        {!softwareRendering && (
          <MicroSlats
            preset="swell"
            timeOffset={7.2}
            color="#A855F7"
            glintColor={dark ? '#ffffff' : '#6B21A8'}
            backgroundColor={dark ? '#120f17' : '#ffffff'}
            interactive={!reduced}
            paused={reduced}
            intro={!reduced}
          />
        )}
      </div>
      <header>
        <span className="intro-brand">
          <img src="/vestrand-logo.png" alt="" width={32} height={32} />
          Vestrand
        </span>
        <span className="intro-eyebrow">Dit arbejdsrum, personligt</span>
      </header>
      <section className="intro-profile-content">
        <span className="intro-eyebrow">EN GOD BEGYNDELSE</span>
        <BlurRevealText as="h1" text="Gør plads til dig." className="intro-title" />
        <p className="intro-profile-description">Hvad skal vi kalde dig? Et lille navn gør arbejdsrummet til dit.</p>
        <div className="intro-profile-stage">
          <NameForm value={name} onChange={onName} onSubmit={onLeave} disabled={leaving} reduce={reduced} />
        </div>
        <div className="intro-profile-actions">
          <Button variant="ghost" disabled={leaving} onClick={onBack}>
            <ArrowLeft size={14} /> Se introduktion igen
          </Button>
          <button type="button" className="intro-skip" disabled={leaving} onClick={onLeave}>
            Fortsæt uden navn <ArrowUpRight size={15} />
          </button>
        </div>
      </section>
      <footer>
        <span>Dit arbejde. Dit arbejdsrum.</span>
        <span>Dit navn bliver på denne computer</span>
      </footer>
    </motion.main>
  )
}
