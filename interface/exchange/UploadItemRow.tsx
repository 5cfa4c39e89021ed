import { AnimatePresence, motion, type Transition } from 'motion/react'
import { CircleAlert, CircleCheck, File as FileIcon, LoaderCircle, RotateCcw, X, type LucideIcon } from 'lucide-react'
import { useRef } from 'react'
import { cn } from '../kit/cn'
import { focusItem } from '../kit/focus-successor'
import { easeOut } from '../kit/motion'
import { fileTypeIcon, fileTypeLabel, formatFileSize, shownProgress, type UploadItem, type UploadStatus } from './upload-item'

const statusLook: Record<UploadStatus, { label: string; icon: LucideIcon; color: string }> = {
  queued: { label: 'Valgt', icon: FileIcon, color: 'text-muted-foreground' },
  uploading: { label: 'Indlæser', icon: LoaderCircle, color: 'text-foreground' },
  success: { label: 'Klar', icon: CircleCheck, color: 'text-violet-600 dark:text-violet-400' },
  error: { label: 'Afvist', icon: CircleAlert, color: 'text-destructive' },
}

const swap: Transition = { duration: 0.16, ease: easeOut }

/** The status of a row as an icon with a hidden label; a new status waits for the old icon to leave. */
export function UploadStatusIcon({ status, reduce }: { status: UploadStatus; reduce: boolean }) {
  const look = statusLook[status]
  const Icon = look.icon
  return (
    <AnimatePresence mode="wait" initial={false}>
      <motion.span
        key={status}
        className={cn('grid h-6 w-6 place-items-center', look.color)}
        initial={reduce ? { opacity: 0 } : { opacity: 0, y: 4 }}
        animate={{ opacity: 1, y: 0 }}
        exit={reduce ? { opacity: 0 } : { opacity: 0, y: -4 }}
        transition={swap}
      >
        <Icon className={cn('h-4 w-4', status === 'uploading' && 'animate-spin', status === 'uploading' && reduce && 'animate-none')} />
        <span className="sr-only">{look.label}</span>
      </motion.span>
    </AnimatePresence>
  )
}

const rowButton =
  'grid h-7 w-7 place-items-center rounded-full text-muted-foreground transition-colors duration-150 hover:bg-muted hover:text-foreground active:scale-95'

export interface UploadItemRowProps {
  item: UploadItem
  onRemove: (item: UploadItem) => void
  onRetry: (item: UploadItem) => void
  /** The system asks for reduced motion: rows fade without moving. */
  reduce: boolean
}

/** One queued file: its kind, name, size, status and progress, with buttons to retry or remove it. */
export function UploadItemRow({ item, onRemove, onRetry, reduce }: UploadItemRowProps) {
  const status = item.status ?? 'queued'
  const removeButton = useRef<HTMLButtonElement>(null)
  const Icon = fileTypeIcon(item)
  const progress = shownProgress(item)
  const meta = [fileTypeLabel(item), formatFileSize(item.size)]
  if (status === 'error' && item.error) meta.push(item.error)
  return (
    <motion.li
      {...{ [focusItem]: item.id }}
      layout={!reduce}
      initial={reduce ? { opacity: 0 } : { opacity: 0, y: 8 }}
      animate={{ opacity: 1, y: 0 }}
      exit={reduce ? { opacity: 0 } : { opacity: 0, y: -6 }}
      transition={{ duration: 0.22, ease: easeOut }}
      className="relative overflow-hidden rounded-2xl border border-border bg-background p-3"
    >
      <div className="flex items-center gap-3">
        <div className="grid h-11 w-11 shrink-0 place-items-center rounded-xl bg-muted text-muted-foreground">
          <Icon className="h-5 w-5" />
        </div>
        <div className="min-w-0 flex-1">
          <div className="flex items-start justify-between gap-3">
            <div className="min-w-0">
              <p className="truncate text-sm font-medium text-foreground">{item.name}</p>
              <p className="mt-0.5 text-xs text-muted-foreground">{meta.join(' · ')}</p>
            </div>
            <div className="flex shrink-0 items-center gap-1">
              <UploadStatusIcon status={status} reduce={reduce} />
              {status === 'error' && (
                <button
                  type="button"
                  aria-label={`Prøv igen ${item.name}`}
                  className={rowButton}
                  onClick={() => {
                    // The button goes with the error: the row's remove button keeps the focus.
                    removeButton.current?.focus()
                    onRetry(item)
                  }}
                >
                  <RotateCcw className="h-3.5 w-3.5" />
                </button>
              )}
              <button ref={removeButton} type="button" aria-label={`Fjern ${item.name}`} className={rowButton} onClick={() => onRemove(item)}>
                <X className="h-3.5 w-3.5" />
              </button>
            </div>
          </div>
          {(status === 'uploading' || status === 'success') && (
            <div
              role="progressbar"
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={Math.round(progress)}
              aria-label={`${item.name} indlæsning`}
              className="mt-3 h-1.5 overflow-hidden rounded-full bg-muted"
            >
              <motion.div
                className={cn('h-full rounded-full', status === 'success' ? 'bg-violet-500' : 'bg-foreground')}
                style={{ originX: 0 }}
                initial={false}
                animate={{ scaleX: progress / 100 }}
                transition={reduce ? { duration: 0 } : { duration: 0.28, ease: easeOut }}
              />
            </div>
          )}
        </div>
      </div>
    </motion.li>
  )
}
