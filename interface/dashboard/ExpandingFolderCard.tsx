import { useEffect, useId, useRef, useState, type ReactNode } from 'react'
import { createPortal } from 'react-dom'
import { AnimatePresence, LayoutGroup, motion } from 'motion/react'
import { X } from 'lucide-react'
import { cn } from '../kit/cn'
import { customPropertyClass } from '../kit/custom-properties'
import { springLayout, springPress, useMotionOff } from '../kit/motion'
import { countLabel, fanPose, focusableSelector, maxFanPreviews, spreadPose, tabStep } from './folder-card-rules'

export interface FolderPreview {
  id: string
  title?: string
  content: ReactNode
  onOpen?: () => void
}

export interface ExpandingFolderCardProps {
  title: string
  description?: string
  previews?: readonly FolderPreview[]
  count?: number
  itemLabel?: string
  open?: boolean
  defaultOpen?: boolean
  onOpenChange?: (open: boolean) => void
  expanded?: boolean
  defaultExpanded?: boolean
  onExpandedChange?: (expanded: boolean) => void
  onClick?: () => void
  disabled?: boolean
  /** Spoken after what the card shows, so its name begins with its visible text. */
  actionLabel?: string
  className?: string
}

const fineHoverQuery = '(hover: hover) and (pointer: fine)'
const closingFallbackMs = 550
const noPreviews: readonly FolderPreview[] = []

/** Whether the pointer can hover finely; followed live, false where the web view has no media queries. */
export function useFineHover(): boolean {
  const [fine, setFine] = useState(() => typeof window.matchMedia === 'function' && window.matchMedia(fineHoverQuery).matches)
  useEffect(() => {
    if (typeof window.matchMedia !== 'function') return
    const query = window.matchMedia(fineHoverQuery)
    const update = () => setFine(query.matches)
    update()
    query.addEventListener('change', update)
    return () => query.removeEventListener('change', update)
  }, [])
  return fine
}

export function ExpandingFolderCard({
  title,
  description = 'Updated recently',
  previews = noPreviews,
  count = previews.length,
  itemLabel = 'file',
  open: openProp,
  defaultOpen = false,
  onOpenChange,
  expanded: expandedProp,
  defaultExpanded = false,
  onExpandedChange,
  onClick,
  disabled = false,
  actionLabel,
  className,
}: ExpandingFolderCardProps) {
  const id = useId()
  const titleId = `${id}-title`
  const cardId = `${id}-card`
  const actionId = `${id}-action`
  const openProjectId = `${id}-open-project`
  const off = useMotionOff()
  const fine = useFineHover()
  const [ownOpen, setOwnOpen] = useState(defaultOpen)
  const [ownExpanded, setOwnExpanded] = useState(defaultExpanded)
  const [closing, setClosing] = useState(false)
  const [panelHeight, setPanelHeight] = useState(0)
  const [mounted, setMounted] = useState(false)
  const hovering = useRef(false)
  const focused = useRef(false)
  const skipFocusPeek = useRef(false)
  const button = useRef<HTMLButtonElement>(null)
  const container = useRef<HTMLDivElement>(null)
  const panel = useRef<HTMLDivElement>(null)
  const closeButton = useRef<HTMLButtonElement>(null)

  const expanded = expandedProp ?? ownExpanded
  const shownOpen = (openProp ?? ownOpen) || expanded
  const moving = shownOpen && !off
  const layout = off ? { duration: 0 } : springLayout

  const setPeek = (value: boolean) => {
    if (disabled) return
    if (openProp === undefined) setOwnOpen(value)
    onOpenChange?.(value)
  }
  const setExpanded = (value: boolean) => {
    if (disabled) return
    if (expandedProp === undefined) setOwnExpanded(value)
    onExpandedChange?.(value)
  }

  // The handlers below run from listeners attached once; they read the latest render's values from here.
  const latest = useRef({ setPeek, setExpanded, expanded, closing })
  latest.current = { setPeek, setExpanded, expanded, closing }

  const close = () => {
    setPanelHeight(panel.current?.offsetHeight ?? 0)
    setClosing(true)
    latest.current.setPeek(false)
    latest.current.setExpanded(false)
  }
  const closeRef = useRef(close)
  closeRef.current = close

  const finish = () => {
    setClosing(false)
    skipFocusPeek.current = true
    requestAnimationFrame(() => button.current?.focus())
  }
  const finishRef = useRef(finish)
  finishRef.current = finish

  useEffect(() => setMounted(true), [])

  // Closing ends when the first preview is back in the fan, or after the fallback; at once without motion.
  useEffect(() => {
    if (!closing) return
    if (off) {
      finishRef.current()
      return
    }
    const timer = setTimeout(() => finishRef.current(), closingFallbackMs)
    return () => clearTimeout(timer)
  }, [closing, off])

  useEffect(() => {
    if (!expanded) return
    const frame = requestAnimationFrame(() => closeButton.current?.focus())
    const body = document.body
    const overflow = body.style.overflow
    body.style.overflow = 'hidden'
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.preventDefault()
        closeRef.current()
        return
      }
      if (event.key !== 'Tab' || !container.current) return
      const cycle = [...container.current.querySelectorAll<HTMLElement>(focusableSelector)].filter((element) => element.tabIndex >= 0)
      const target = tabStep(cycle, document.activeElement as HTMLElement | null, event.shiftKey)
      if (!target) return
      event.preventDefault()
      target.focus()
    }
    document.addEventListener('keydown', onKey)
    return () => {
      cancelAnimationFrame(frame)
      body.style.overflow = overflow
      document.removeEventListener('keydown', onKey)
    }
  }, [expanded])

  const fan = previews.slice(0, maxFanPreviews)
  const label = countLabel(count, itemLabel)

  return (
    <LayoutGroup id={id}>
      <motion.button
        ref={button}
        id={cardId}
        type="button"
        disabled={disabled}
        aria-labelledby={actionLabel ? `${cardId} ${actionId}` : undefined}
        aria-haspopup="dialog"
        aria-expanded={expanded}
        data-open={shownOpen ? 'true' : 'false'}
        data-expanded={expanded ? 'true' : 'false'}
        tabIndex={expanded ? -1 : undefined}
        className={cn('expanding-folder-card', className)}
        whileTap={off || disabled ? undefined : { scale: 0.98 }}
        transition={springPress}
        onPointerEnter={() => {
          if (!fine) return
          hovering.current = true
          setPeek(true)
        }}
        onPointerLeave={() => {
          if (!fine) return
          hovering.current = false
          if (!latest.current.expanded && !latest.current.closing) setPeek(focused.current)
        }}
        onFocus={() => {
          if (skipFocusPeek.current) {
            skipFocusPeek.current = false
            focused.current = false
            return
          }
          focused.current = true
          setPeek(true)
        }}
        onBlur={() => {
          focused.current = false
          if (!latest.current.expanded && !latest.current.closing) setPeek(hovering.current)
        }}
        onClick={() => {
          onClick?.()
          setClosing(false)
          setExpanded(true)
          setPeek(true)
        }}
      >
        <motion.span className="folder-back-plate" initial={false} animate={{ rotateX: moving ? 15 : 0 }} transition={layout} />
        {/* Before the fan in reading order, so the folder's name leads its spoken name; the stacking keeps it in front. */}
        <motion.span className="folder-front-plate" initial={false} animate={{ rotateX: moving ? -25 : 0 }} transition={layout}>
          <span className="folder-front-title">{title}</span>
          <span className="folder-front-footer">
            <span>{label}</span>
            <span>{description}</span>
          </span>
        </motion.span>
        <span className="folder-fan">
          <AnimatePresence initial={false}>
            {!expanded &&
              fan.map((preview, i) => {
                const pose = fanPose(i, fan.length)
                const at = moving ? spreadPose(pose) : pose
                return (
                  <motion.span
                    key={preview.id}
                    layoutId={`file-${preview.id}`}
                    // The stacking order stays outside the animation library, which would round it.
                    className={`folder-fan-preview ${customPropertyClass({ '--fan-z': String(pose.zIndex) })}`}
                    initial={false}
                    animate={{ x: at.x, y: at.y, rotate: at.rotate, scale: at.scale, opacity: at.opacity }}
                    transition={layout}
                    onLayoutAnimationComplete={i === 0 ? () => latest.current.closing && finishRef.current() : undefined}
                  >
                    {preview.content}
                  </motion.span>
                )
              })}
          </AnimatePresence>
        </span>
      </motion.button>
      {actionLabel && (
        <span id={actionId} hidden>
          {actionLabel}
        </span>
      )}
      {mounted &&
        (expanded || closing) &&
        createPortal(
          <>
            {/* A fading backdrop keeps its last props; it inherits the layer's pointer-events, so clicks while closing reach the card. */}
            <div className="folder-backdrop-layer" style={closing ? { pointerEvents: 'none' } : undefined}>
              <AnimatePresence>
                {expanded && (
                  <motion.button
                    key="backdrop"
                    type="button"
                    tabIndex={-1}
                    aria-label="Luk mappeoversigt"
                    className="folder-backdrop"
                    initial={{ opacity: 0 }}
                    animate={{ opacity: 1 }}
                    exit={{ opacity: 0 }}
                    transition={{ duration: off ? 0 : 0.18 }}
                    onClick={() => closeRef.current()}
                  />
                )}
              </AnimatePresence>
            </div>
            <div
              ref={container}
              className="folder-dialog"
              role="dialog"
              aria-modal="true"
              aria-labelledby={titleId}
              aria-hidden={expanded ? undefined : 'true'}
            >
              <motion.div
                ref={panel}
                className="folder-expanded-panel"
                style={closing ? { minHeight: panelHeight, pointerEvents: 'none' } : undefined}
                initial={{ opacity: 0 }}
                animate={{ opacity: closing ? 0 : 1 }}
                transition={{ duration: off ? 0 : 0.16 }}
              >
                <AnimatePresence>
                  {expanded && (
                    <motion.div
                      key="header"
                      className="folder-expanded-header"
                      initial={off ? { opacity: 0 } : { opacity: 0, y: 8 }}
                      animate={{ opacity: 1, y: 0 }}
                      exit={off ? { opacity: 0 } : { opacity: 0, y: -8 }}
                      transition={{ duration: off ? 0 : 0.18 }}
                    >
                      <div>
                        <h2 id={titleId}>{title}</h2>
                        <p>{label}</p>
                      </div>
                      <button ref={closeButton} type="button" className="folder-expanded-close" aria-label={`Luk ${title}`} onClick={() => closeRef.current()}>
                        <X size={18} />
                      </button>
                    </motion.div>
                  )}
                </AnimatePresence>
                {expanded && previews.length === 0 && (
                  <div className="folder-empty-state">
                    <strong>Plads til dine projekter</strong>
                    <p>Træk et projekt ind i mappen fra startsiden.</p>
                    <button type="button" onClick={() => closeRef.current()}>
                      Tilbage til projekterne
                    </button>
                  </div>
                )}
                <span id={openProjectId} hidden>
                  Åbn projekt
                </span>
                <div className="folder-expanded-grid">
                  <AnimatePresence>
                    {expanded &&
                      previews.map((preview, i) => (
                        <motion.button
                          key={preview.id}
                          id={`${id}-project-${i}`}
                          type="button"
                          layoutId={`file-${preview.id}`}
                          className="folder-expanded-project"
                          // What the tile shows, then what it does.
                          aria-labelledby={`${id}-project-${i} ${openProjectId}`}
                          transition={layout}
                          onClick={preview.onOpen}
                        >
                          {preview.content}
                        </motion.button>
                      ))}
                  </AnimatePresence>
                </div>
              </motion.div>
            </div>
          </>,
          document.body,
        )}
    </LayoutGroup>
  )
}
