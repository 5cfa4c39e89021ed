import { useEffect, useRef, useState } from 'react'
import { AnimatePresence, motion } from 'motion/react'
import { ArrowLeft, ArrowUpRight } from 'lucide-react'
import { Button } from '../kit/button'
import { useMotionOff } from '../kit/motion'
import { BlurRevealText } from '../kit/text-effects'
import { appStore } from '../state/store'
import { IntroBoard } from './IntroBoard'
import { ProfileStep } from './ProfileStep'
import { ThemeChooser } from './ThemeChooser'
import './intro.css'

export const introSlides = [
  {
    label: 'Dit overblik',
    title: 'Giv dine idéer et sted at lande.',
    text: 'Saml projektet på ét board. Faser viser retningen, og dagene giver plads til det næste skridt.',
  },
  {
    label: 'Dit flow',
    title: 'Flyt arbejdet. Behold overblikket.',
    text: 'Træk et kort til en dag. Stræk det over flere dage, eller saml dagens opgaver i en stak. Kortene giver hinanden plads.',
  },
  {
    label: 'Dit næste skridt',
    title: 'Forbind det, der hænger sammen.',
    text: 'Træk fra cirklen på ét kort til cirklen på det næste. Sæt flueben, når opgaven er færdig. Dit arbejde gemmes lokalt.',
  },
] as const

type Step = 0 | 1 | 2 | 3
type Slide = 0 | 1 | 2

const fadeEase = [0, 0, 0.58, 1] as const

function SlidesView({ step, onStep, reduced, returned }: { step: Slide; onStep: (step: Step) => void; reduced: boolean; returned: boolean }) {
  const slide = introSlides[step]
  const forward = useRef<HTMLButtonElement>(null)
  // Back from the profile step the field that held the focus is gone; the keyboard goes on from "Fortsæt".
  useEffect(() => {
    if (returned) forward.current?.focus()
  }, [returned])
  return (
    <main className="intro-screen">
      <header>
        <span className="intro-brand">
          <img src="/vestrand-logo.png" alt="" width={32} height={32} />
          Vestrand
        </span>
        <button type="button" className="intro-skip" onClick={() => onStep(3)}>
          Spring introduktionen over <ArrowUpRight size={15} />
        </button>
      </header>
      <div className="intro-main">
        <section className="intro-copy">
          <span className="intro-eyebrow">{`0${step + 1} / ${slide.label}`}</span>
          <AnimatePresence mode="wait">
            <motion.div
              key={step}
              initial={{ opacity: 0 }}
              animate={{ opacity: 1 }}
              exit={{ opacity: 0 }}
              transition={{ duration: reduced ? 0 : 0.12, ease: fadeEase }}
            >
              <BlurRevealText as="h1" text={slide.title} className="intro-title" />
              <BlurRevealText as="p" text={slide.text} className="intro-description" />
            </motion.div>
          </AnimatePresence>
          <div className="intro-controls">
            <Button ref={forward} onClick={() => onStep((step + 1) as Step)}>
              Fortsæt <ArrowUpRight size={16} />
            </Button>
            {step > 0 && (
              <Button
                variant="ghost"
                aria-label="Forrige trin"
                onClick={() => {
                  // On the first slide this button goes away; the focus must not go with it.
                  if (step === 1) forward.current?.focus()
                  onStep((step - 1) as Step)
                }}
              >
                <ArrowLeft size={16} />
              </Button>
            )}
            <span className="intro-step-dots">
              {introSlides.map((other, index) => (
                <button
                  key={other.label}
                  type="button"
                  aria-label={`Introduktion: ${other.label}`}
                  aria-current={index === step ? 'step' : undefined}
                  onClick={() => onStep(index as Step)}
                />
              ))}
            </span>
          </div>
          <div className="intro-theme">
            <ThemeChooser />
          </div>
        </section>
        <IntroBoard step={step} />
      </div>
      <footer>
        <span>Dit arbejde. Dit arbejdsrum.</span>
        <span>Gemt på denne computer</span>
      </footer>
    </main>
  )
}

/** The first-start intro: three slides, then the profile step, whose finish marks the workspace onboarded. */
export function IntroScreen({ onEnter }: { onEnter: () => void }) {
  const [step, setStep] = useState<Step>(0)
  // Read once: the name lives here, so it survives going back and forth to the slides.
  const [name, setName] = useState(() => appStore.getState().workspace?.settings.userName ?? '')
  const [leaving, setLeaving] = useState(false)
  const [returned, setReturned] = useState(false)
  const reduced = useMotionOff()
  const finished = useRef(false)

  const finish = () => {
    if (finished.current) return
    finished.current = true
    // One handler, so the root renders the entry class and the onboarded shell together.
    onEnter()
    appStore.getState().setSettings({ userName: name.trim(), onboarded: true })
  }

  if (step === 3) {
    return (
      <ProfileStep
        name={name}
        onName={setName}
        leaving={leaving}
        onLeave={() => setLeaving(true)}
        onBack={() => {
          setReturned(true)
          setStep(2)
        }}
        onExited={finish}
        reduced={reduced}
      />
    )
  }
  return <SlidesView step={step} onStep={setStep} reduced={reduced} returned={returned} />
}
