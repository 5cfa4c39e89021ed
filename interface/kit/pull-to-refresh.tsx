import { useEffect, useRef, useState, type ReactNode } from 'react'
import {
  animate,
  AnimatePresence,
  motion,
  useMotionValue,
  useMotionValueEvent,
  useTransform,
  type AnimationPlaybackControls,
  type MotionValue,
} from 'motion/react'
import { cn } from './cn'
import { easeInOut, easeOut, springSettle, springToggle, useMotionOff } from './motion'
import {
  bandOpacity,
  bandScale,
  effectiveDistances,
  glyphPose,
  pullProgress,
  resist,
  statusForDistance,
  wheelAccumulate,
  wheelIgnored,
  wheelPauseMs,
  type PullStatus,
} from './pull-to-refresh-curve'

export interface PullToRefreshProps {
  onRefresh: () => Promise<unknown>
  children?: ReactNode
  refreshing?: boolean
  disabled?: boolean
  threshold?: number
  maxPull?: number
  holdDistance?: number
  pullingLabel?: string
  releaseLabel?: string
  refreshingLabel?: string
  ariaLabel?: string
  className?: string
  contentClassName?: string
  indicatorClassName?: string
}

export function PullToRefresh({
  onRefresh,
  children,
  refreshing = false,
  disabled = false,
  threshold = 76,
  maxPull = 132,
  holdDistance = 68,
  pullingLabel = 'Pull to refresh',
  releaseLabel = 'Release to refresh',
  refreshingLabel = 'Refreshing',
  ariaLabel = 'Refreshable content',
  className,
  contentClassName,
  indicatorClassName,
}: PullToRefreshProps) {
  const limits = effectiveDistances(threshold, maxPull, holdDistance)
  const off = useMotionOff()
  const distance = useMotionValue(0)
  const [status, setStatusState] = useState<PullStatus>('idle')
  const [ownRefreshing, setOwnRefreshing] = useState(false)
  const busy = refreshing || ownRefreshing
  const containerRef = useRef<HTMLElement>(null)
  // A layer of its own only while pulled: at rest a page-sized layer makes every frame of the page dearer to draw.
  const [displaced, setDisplaced] = useState(false)
  useMotionValueEvent(distance, 'change', (value) => setDisplaced(value !== 0))

  // Native listeners are attached once; they read the latest render's values from here.
  const live = useRef({ limits, off, disabled, refreshing, onRefresh, status, own: false })
  live.current = { ...live.current, limits, off, disabled, refreshing, onRefresh }
  const running = useRef<AnimationPlaybackControls | null>(null)

  const api = useRef({
    setStatus(next: PullStatus) {
      live.current.status = next
      setStatusState(next)
    },
    blocked() {
      const l = live.current
      return l.disabled || l.refreshing || l.own
    },
    stop() {
      running.current?.stop()
      running.current = null
    },
    settle(target: number) {
      api.current.stop()
      if (live.current.off) distance.set(target)
      else running.current = animate(distance, target, springSettle)
    },
    pull(raw: number) {
      if (api.current.blocked()) return
      api.current.stop()
      const d = resist(raw, live.current.limits.maxPull)
      distance.set(d)
      api.current.setStatus(statusForDistance(d, live.current.limits.threshold))
    },
    async refresh() {
      const a = api.current
      if (a.blocked()) return
      live.current.own = true
      setOwnRefreshing(true)
      a.setStatus('refreshing')
      a.settle(live.current.limits.hold)
      try {
        await live.current.onRefresh()
      } catch {
        // the owner reports its own failures; a failed refresh ends like a successful one
      } finally {
        live.current.own = false
        setOwnRefreshing(false)
        if (!live.current.refreshing) {
          a.setStatus('idle')
          a.settle(0)
        }
      }
    },
    release() {
      const a = api.current
      const d = distance.get()
      touch.current.active = false
      if (d >= live.current.limits.threshold && !a.blocked()) void a.refresh()
      else {
        a.setStatus('idle')
        a.settle(0)
      }
    },
  })

  const touch = useRef({ active: false, x: 0, y: 0 })
  const wheel = useRef<{ accumulated: number; timer: ReturnType<typeof setTimeout> | null }>({ accumulated: 0, timer: null })

  // Busy from either side holds the content at the hold distance until it ends.
  const wasBusy = useRef(false)
  useEffect(() => {
    const a = api.current
    if (busy && !wasBusy.current) {
      a.setStatus('refreshing')
      a.settle(live.current.limits.hold)
    } else if (!busy && wasBusy.current && live.current.status === 'refreshing') {
      a.setStatus('idle')
      a.settle(0)
    }
    wasBusy.current = busy
  }, [busy])

  useEffect(() => {
    const wheeling = wheel.current
    const el = containerRef.current
    if (!el) return
    const a = api.current
    const atTop = () => el.scrollTop <= 0

    const onTouchStart = (event: TouchEvent) => {
      if (event.touches.length !== 1 || !atTop() || a.blocked()) return
      const t = event.touches[0]
      touch.current = { active: true, x: t.clientX, y: t.clientY }
    }
    const onTouchMove = (event: TouchEvent) => {
      const record = touch.current
      if (!record.active) return
      const t = event.touches[0]
      if (!t) return
      const dx = t.clientX - record.x
      const dy = t.clientY - record.y
      if (!atTop() || dy < 0) {
        record.active = false
        a.setStatus('idle')
        a.settle(0)
        return
      }
      if (Math.abs(dx) > dy) return
      event.preventDefault()
      a.pull(dy)
    }
    const onTouchEnd = () => {
      if (touch.current.active) a.release()
    }
    const onWheel = (event: WheelEvent) => {
      const state = wheel.current
      const target = event.target instanceof Element ? event.target : null
      const ignored = wheelIgnored({
        ctrlKey: event.ctrlKey,
        deltaX: event.deltaX,
        deltaY: event.deltaY,
        blocked: a.blocked(),
        atTop: atTop(),
        insideField: !!target?.closest('input, textarea, [role="menu"], [role="dialog"]'),
        accumulated: state.accumulated,
      })
      if (ignored) return
      event.preventDefault()
      state.accumulated = wheelAccumulate(state.accumulated, event.deltaY, event.deltaMode)
      a.pull(state.accumulated)
      if (state.timer !== null) clearTimeout(state.timer)
      state.timer = setTimeout(() => {
        state.timer = null
        state.accumulated = 0
        if (live.current.status === 'ready') void a.refresh()
        else {
          a.setStatus('idle')
          a.settle(0)
        }
      }, wheelPauseMs)
    }

    el.addEventListener('touchstart', onTouchStart, { passive: true })
    el.addEventListener('touchmove', onTouchMove, { passive: false })
    el.addEventListener('touchend', onTouchEnd)
    el.addEventListener('touchcancel', onTouchEnd)
    el.addEventListener('wheel', onWheel, { passive: false })
    return () => {
      el.removeEventListener('touchstart', onTouchStart)
      el.removeEventListener('touchmove', onTouchMove)
      el.removeEventListener('touchend', onTouchEnd)
      el.removeEventListener('touchcancel', onTouchEnd)
      el.removeEventListener('wheel', onWheel)
      if (wheeling.timer !== null) clearTimeout(wheeling.timer)
      a.stop()
    }
  }, [])

  const T = limits.threshold
  const opacity = useTransform(distance, (d) => bandOpacity(d, T))
  const scale = useTransform(distance, (d) => bandScale(d, T))
  const progress = useTransform(distance, (d) => pullProgress(d, T))
  const label = status === 'refreshing' ? refreshingLabel : status === 'ready' ? releaseLabel : pullingLabel
  const grabbing = status === 'pulling' || status === 'ready'

  return (
    <section
      ref={containerRef}
      aria-label={ariaLabel}
      aria-busy={busy}
      data-state={status}
      data-disabled={disabled ? 'true' : undefined}
      className={cn(
        'relative w-full overflow-y-auto overscroll-contain bg-background [-webkit-touch-callout:none] pointer-coarse:select-none',
        grabbing ? 'cursor-grabbing select-none' : disabled || busy ? 'cursor-default' : 'cursor-auto',
        className,
      )}
    >
      <motion.div
        aria-live="polite"
        aria-atomic="true"
        data-slot="pull-indicator"
        className={cn(
          'pointer-events-none absolute inset-x-0 top-0 z-20 flex h-[4.25rem] flex-col items-center justify-center gap-0.5',
          'bg-[linear-gradient(to_bottom,var(--background),color-mix(in_oklab,var(--background)_95%,transparent),transparent)]',
          'text-[11px] font-medium text-muted-foreground',
          indicatorClassName,
        )}
        style={{ opacity, scale: off ? 1 : scale }}
      >
        <FaceGlyph status={status} progress={progress} off={off} />
        <div className="relative h-4 min-w-24 overflow-hidden text-center leading-4 whitespace-nowrap">
          <AnimatePresence mode="wait" initial={false}>
            <motion.span
              key={status === 'pulling' ? 'idle' : status}
              className="block"
              initial={off ? { opacity: 0 } : { opacity: 0, y: 3 }}
              animate={off ? { opacity: 1 } : { opacity: 1, y: 0 }}
              exit={off ? { opacity: 0 } : { opacity: 0, y: -3 }}
              transition={{ duration: 0.16, ease: easeOut }}
            >
              {label}
            </motion.span>
          </AnimatePresence>
        </div>
      </motion.div>
      <motion.div
        data-slot="pull-content"
        className={cn('relative z-10 min-h-full bg-inherit', displaced && !off && 'will-change-transform', contentClassName)}
        style={{ y: off ? 0 : distance }}
      >
        {children}
      </motion.div>
    </section>
  )
}

const loop = { duration: 0.9, repeat: Infinity, ease: easeInOut }
const fade = { duration: 0.15 }

function FaceGlyph({ status, progress, off }: { status: PullStatus; progress: MotionValue<number>; off: boolean }) {
  const y = useTransform(progress, (p) => glyphPose(p).y)
  const rotate = useTransform(progress, (p) => glyphPose(p).rotate)
  const scaleY = useTransform(progress, (p) => glyphPose(p).scaleY)
  const refreshingNow = status === 'refreshing'
  const orbitShown = status === 'ready' || refreshingNow

  const drawing = off
    ? refreshingNow
      ? { animate: { opacity: [0.55, 1, 0.55] }, transition: { duration: 1.2, repeat: Infinity, ease: easeInOut } }
      : { animate: { opacity: 1 }, transition: { duration: 0 } }
    : refreshingNow
      ? { animate: { y: [0, -2, 0], rotate: [-3, 3, -3], scale: 1 }, transition: loop }
      : { animate: { y: 0, rotate: 0, scale: status === 'ready' ? 1.08 : 1 }, transition: springToggle }

  const orbit = off
    ? { animate: { rotate: 0 }, transition: { duration: 0 } }
    : refreshingNow
      ? { animate: { rotate: [0, 360] }, transition: loop }
      : { animate: { rotate: status === 'ready' ? 0 : -35 }, transition: springToggle }

  const eyes = off
    ? { animate: { scaleY: 1 }, transition: { duration: 0 } }
    : refreshingNow
      ? { animate: { scaleY: [1, 1, 0.15, 1, 1] }, transition: loop }
      : { animate: { scaleY: status === 'ready' ? 1.18 : 1 }, transition: springToggle }

  // Origins as fractions of the 36 × 36 view box.
  const origin = (x: number, y: number) => ({ transformBox: 'view-box' as const, originX: x / 36, originY: y / 36 })

  return (
    <motion.div
      aria-hidden="true"
      data-slot="pull-glyph"
      className="size-9 origin-bottom"
      style={off ? undefined : { y, rotate, scaleY }}
    >
      <motion.svg viewBox="0 0 36 36" width="100%" height="100%" overflow="visible" {...drawing}>
        <motion.g style={origin(18, 18)} initial={false} {...orbit}>
          <motion.g initial={false} animate={{ opacity: orbitShown ? 1 : 0 }} transition={fade}>
            <path
              d="M18 2.5a15.5 15.5 0 0 1 12.7 6.6"
              fill="none"
              stroke="var(--muted-foreground)"
              strokeWidth={1.5}
              strokeLinecap="round"
            />
            <circle cx={31.3} cy={10.2} r={2.2} fill="var(--foreground)" />
          </motion.g>
        </motion.g>
        <rect x={7} y={7} width={22} height={22} rx={9} fill="var(--foreground)" />
        <motion.g style={origin(18, 16)} initial={false} {...eyes}>
          <circle cx={14.2} cy={16} r={1.45} fill="var(--background)" />
          <circle cx={21.8} cy={16} r={1.45} fill="var(--background)" />
        </motion.g>
        <motion.path
          d="M14.5 21h7"
          stroke="var(--background)"
          strokeWidth={1.5}
          strokeLinecap="round"
          initial={false}
          animate={{ opacity: status === 'idle' || status === 'pulling' ? 1 : 0 }}
          transition={fade}
        />
        <motion.path
          d="M14 20.5c1 2.4 7 2.4 8 0"
          fill="none"
          stroke="var(--background)"
          strokeWidth={1.5}
          strokeLinecap="round"
          initial={false}
          animate={{ opacity: status === 'ready' ? 1 : 0 }}
          transition={fade}
        />
        <motion.circle
          cx={18}
          cy={21}
          r={1.6}
          fill="var(--background)"
          initial={false}
          animate={{ opacity: refreshingNow ? 1 : 0 }}
          transition={fade}
        />
      </motion.svg>
    </motion.div>
  )
}
