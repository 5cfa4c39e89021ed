import { Children, useCallback, useEffect, useRef, useState, type CSSProperties, type ReactNode } from 'react'
import { motion, useReducedMotion } from 'motion/react'
import { cn } from './cn'
import { customPropertyClass } from './custom-properties'
import { blurCleared, useMotionOff } from './motion'
import { usePageAttended } from './page-attended'
import { shimmerSpread } from './shimmer'
import './text-effects.css'

export { shimmerSpread }

/** A line of text swept endlessly by a band of the foreground colour; still and centred with reduced motion. */
export function ShimmerText({
  children,
  className = '',
  duration = 2,
  spread = 2,
}: {
  children: string
  className?: string
  duration?: number
  spread?: number
}) {
  const still = useMotionOff()
  return (
    <motion.p
      className={cn(
        'forge-text-shimmer bg-[length:250%_100%] bg-clip-text bg-no-repeat font-medium text-transparent [background-image:linear-gradient(90deg,var(--muted-foreground)_calc(50%_-_var(--spread)),var(--foreground),var(--muted-foreground)_calc(50%_+_var(--spread)))]',
        className,
      )}
      style={{ '--spread': shimmerSpread(children, spread) } as CSSProperties}
      initial={still ? false : { backgroundPosition: '105% center' }}
      animate={still ? { backgroundPosition: '50% center' } : { backgroundPosition: '-5% center' }}
      transition={still ? { duration: 0 } : { duration, ease: 'linear', repeat: Infinity }}
    >
      {children}
    </motion.p>
  )
}

/** Words of a blur reveal: the text split at single spaces. */
export function revealWords(text: string): string[] {
  return text.split(' ')
}

/** Start of word i of a blur reveal, in seconds. */
export function revealDelay(index: number): number {
  return index * 0.035
}

export function BlurRevealText({ text, className = '', as: Tag = 'div' }: { text: string; className?: string; as?: 'div' | 'h1' | 'p' }) {
  const still = useMotionOff()
  return (
    <Tag className={className}>
      {/* Read as one text; the animated words are for the eye only. */}
      <span className="sr-only">{text}</span>
      {/* Keyed by text and motion rule, so either change plays the reveal again. */}
      <span key={`${still}:${text}`} aria-hidden="true">
        {revealWords(text).map((word, index) => (
          <motion.span
            key={index}
            className="mr-[0.25em] inline-block"
            initial={still ? false : { opacity: 0, filter: 'blur(8px)' }}
            animate={{ opacity: 1, ...blurCleared }}
            transition={still ? { duration: 0 } : { duration: 0.4, ease: [0, 0, 0.58, 1], delay: revealDelay(index) }}
          >
            {word}
          </motion.span>
        ))}
      </span>
    </Tag>
  )
}

/** The word after the first occurrence of `current`; the first word after the last or a vanished one. */
export function nextWord(words: readonly string[], current: string): string {
  const at = words.indexOf(current)
  if (at < 0 || at === words.length - 1) return words[0] ?? current
  return words[at + 1]
}

/** How long a flipped word takes to leave, in ms: its spring has settled by then. */
export const flipExitMs = 1000

/** Start of a flipped-in part m, and of character x inside it, in seconds. */
export function flipDelay(part: number, character?: number): number {
  return part * 0.3 + (character ?? 0) * 0.05
}

export function FlipWords({
  words,
  duration = 3000,
  className,
  enabled = true,
  paused = false,
}: {
  words: readonly string[]
  duration?: number
  className?: string
  enabled?: boolean
  /** Keeps the current word while the owner covers it; a full interval passes once it is uncovered. */
  paused?: boolean
}) {
  // Only the system's request counts here; the setting arrives through `enabled`.
  const reduced = useReducedMotion() === true
  const first = words[0] ?? ''
  const [current, setCurrent] = useState(first)
  // The word on its way out; the next interval starts once it has left.
  const [leaving, setLeaving] = useState<string | null>(null)
  // Counts the intervals that ended on the same word (a list of one), so the timer runs again.
  const [unchanged, setUnchanged] = useState(0)
  const animated = enabled && !reduced
  // A hidden or unfocused window keeps its word until it is looked at again, and so does a word scrolled out of view.
  const attended = usePageAttended()
  const [inView, setInView] = useState(true)
  const newest = useRef<HTMLSpanElement | null>(null)
  const watchView = useCallback((node: HTMLSpanElement) => {
    newest.current = node
    if (typeof IntersectionObserver === 'undefined') return
    // Only the entering word counts: the leaving one may drift out of view while the new one stays.
    const observer = new IntersectionObserver((entries) => {
      if (newest.current === node) setInView(entries[entries.length - 1].isIntersecting)
    })
    observer.observe(node)
    return () => observer.disconnect()
  }, [])
  // The list is read when the timer fires, so a new list (or a re-render) never restarts the interval.
  const wordList = useRef(words)
  useEffect(() => {
    wordList.current = words
  })

  useEffect(() => {
    if (!animated || leaving !== null || !attended || !inView || paused) return
    const timer = window.setTimeout(() => {
      const next = nextWord(wordList.current, current)
      if (next === current) {
        setUnchanged((count) => count + 1)
        return
      }
      setLeaving(current)
      setCurrent(next)
    }, duration)
    return () => window.clearTimeout(timer)
  }, [animated, leaving, attended, inView, paused, duration, current, unchanged])

  // The exit's end event clears the leaving word; should none come (no animation ran), its length does.
  useEffect(() => {
    if (leaving === null) return
    const timer = window.setTimeout(() => setLeaving(null), flipExitMs + 500)
    return () => window.clearTimeout(timer)
  }, [leaving])

  if (!animated) {
    return (
      <span className={cn('flip-words-static', className)} data-word={first}>
        {first}
      </span>
    )
  }

  // Plain elements with style-sheet animations: each flip keeps the same elements for the leaving word (keyed by
  // word), and WebKit keeps nothing of an ended style-sheet animation.
  const shown = leaving === null ? [current] : [leaving, current]
  return (
    <>
      {shown.map((word) => {
        const out = word === leaving
        return (
          <span
            key={word}
            ref={out ? undefined : watchView}
            data-word={word}
            className={cn(
              'flip-word relative z-10 inline-block px-2 text-left text-[oklch(20.5%_0_none)] dark:text-[oklch(97%_0_none)]',
              out ? ['flip-word-out', customPropertyClass({ '--flip-exit': `${flipExitMs}ms` })] : 'flip-word-in',
              className,
            )}
            onAnimationEnd={
              out
                ? (event) => {
                    if (event.target === event.currentTarget) setLeaving(null)
                  }
                : undefined
            }
          >
            {word.split(' ').map((part, m) => (
              <span key={`${part}-${m}`} className="flip-part inline-block whitespace-nowrap" style={{ animationDelay: `${flipDelay(m)}s` }}>
                {[...part].map((character, x) => (
                  <span key={`${character}-${x}`} className="flip-char inline-block" style={{ animationDelay: `${flipDelay(m, x)}s` }}>
                    {character}
                  </span>
                ))}
                <span className="inline-block">&nbsp;</span>
              </span>
            ))}
          </span>
        )
      })}
    </>
  )
}

/** Start of child i of n in a bloom reveal, in seconds: the middle first, the outer ones later. */
export function bloomDelay(index: number, count: number): number {
  return 0.1 + Math.abs(index - (count - 1) / 2) * 0.035
}

/** A column that opens like an iris and lets its children bloom from the centre. */
export function BloomReveal({ children }: { children: ReactNode }) {
  const still = useMotionOff()
  const items = Children.toArray(children)
  return (
    <div className="bloom-project-reveal flex flex-col gap-4" data-motion={still ? 'off' : 'on'}>
      {items.map((child, index) => (
        <motion.div
          key={index}
          className="min-w-0"
          initial={still ? false : { opacity: 0, scale: 0.85, filter: 'blur(6px)' }}
          animate={{ opacity: 1, scale: 1, ...blurCleared }}
          transition={
            still ? { duration: 0 } : { type: 'spring', stiffness: 440, damping: 34, delay: bloomDelay(index, items.length) }
          }
        >
          {child}
        </motion.div>
      ))}
    </div>
  )
}
