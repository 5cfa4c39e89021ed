import { useRef, useState, type ChangeEvent, type DragEvent } from 'react'
import { AnimatePresence, motion } from 'motion/react'
import { CloudUpload } from 'lucide-react'
import { cn } from '../kit/cn'
import { useFocusSuccessor } from '../kit/focus-successor'
import { easeOut } from '../kit/motion'
import { UploadItemRow } from './UploadItemRow'
import { createUploadItem, type UploadItem } from './upload-item'

export interface FileUploadProps {
  value: UploadItem[]
  onValueChange: (items: UploadItem[]) => void
  /** After files were added: the new items and the files they were made from, in the same order. */
  onFilesAdded?: (items: UploadItem[], files: File[]) => void
  /** After an item was taken out of the list. */
  onRemove?: (item: UploadItem) => void
  /** After an item in error was reset for another try, with the reset item. */
  onRetry?: (item: UploadItem) => void
  /** The picker's type filter; dropped files are not filtered. */
  accept?: string
  maxFiles?: number
  disabled?: boolean
  title: string
  description: string
  browseLabel: string
  className?: string
}

const dropZoneClasses = [
  'group relative flex w-full overflow-hidden rounded-3xl border border-dashed border-border bg-background outline-none',
  'transition-[border-color,transform] duration-200 active:scale-[0.99]',
  'hover:border-foreground/40 focus-visible:ring-2 focus-visible:ring-ring focus-visible:ring-offset-2 focus-visible:ring-offset-background',
  'data-[dragging=true]:border-foreground',
  'disabled:pointer-events-none disabled:opacity-55',
  'items-center gap-4 p-5 text-left',
]

// Only the system's request counts here, as it stands when the widget mounts; the animations setting does not.
function systemReducedMotion(): boolean {
  return typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches
}

/** A drop zone that also opens the file picker, above the owner's list of files; it reads and judges no file. */
export function FileUpload({
  value,
  onValueChange,
  onFilesAdded,
  onRemove,
  onRetry,
  accept,
  maxFiles,
  disabled = false,
  title,
  description,
  browseLabel,
  className,
}: FileUploadProps) {
  const input = useRef<HTMLInputElement>(null)
  const zone = useRef<HTMLButtonElement>(null)
  // Removing a file by keys hands the focus to the next file's button, else the one before, else the drop zone.
  useFocusSuccessor(
    value.map((item) => item.id),
    () => zone.current,
  )
  const enters = useRef(0)
  const [dragging, setDragging] = useState(false)
  const [reduce] = useState(systemReducedMotion)
  const atLimit = maxFiles !== undefined && value.length >= maxFiles
  const blocked = disabled || atLimit

  const add = (files: File[]) => {
    if (disabled || files.length === 0) return
    const free = maxFiles === undefined ? files.length : maxFiles - value.length
    if (free <= 0) return
    const taken = files.slice(0, free)
    const added = taken.map((file, index) => createUploadItem(file, index))
    onValueChange([...value, ...added])
    onFilesAdded?.(added, taken)
  }

  const remove = (item: UploadItem) => {
    onValueChange(value.filter((entry) => entry.id !== item.id))
    onRemove?.(item)
  }

  const retry = (item: UploadItem) => {
    const { error: _, ...rest } = item
    const reset: UploadItem = { ...rest, progress: 0, status: 'uploading' }
    onValueChange(value.map((entry) => (entry.id === item.id ? reset : entry)))
    onRetry?.(reset)
  }

  const picked = (event: ChangeEvent<HTMLInputElement>) => {
    const files = Array.from(event.target.files ?? [])
    // Cleared, so that picking the same file again reports it again.
    event.target.value = ''
    add(files)
  }

  const dragEnter = (event: DragEvent) => {
    if (blocked) return
    event.preventDefault()
    enters.current += 1
    setDragging(true)
  }
  const dragOver = (event: DragEvent) => {
    if (blocked) return
    event.preventDefault()
    event.dataTransfer.dropEffect = 'copy'
    setDragging(true)
  }
  // Entering a child of the zone counts one more enter before the zone's own leave, so the mark stays.
  const dragLeave = (event: DragEvent) => {
    if (blocked) return
    event.preventDefault()
    enters.current = Math.max(0, enters.current - 1)
    if (enters.current === 0) setDragging(false)
  }
  const drop = (event: DragEvent) => {
    if (blocked) return
    event.preventDefault()
    enters.current = 0
    setDragging(false)
    add(Array.from(event.dataTransfer.files))
  }

  return (
    <div className={cn('w-full space-y-3', className)}>
      <input
        ref={input}
        type="file"
        aria-label="Vælg projektfiler"
        accept={accept}
        multiple
        disabled={blocked}
        tabIndex={-1}
        className="sr-only"
        onChange={picked}
      />
      <button
        ref={zone}
        type="button"
        disabled={blocked}
        data-dragging={dragging}
        className={cn(...dropZoneClasses)}
        onClick={() => input.current?.click()}
        onDragEnter={dragEnter}
        onDragOver={dragOver}
        onDragLeave={dragLeave}
        onDrop={drop}
      >
        <motion.span
          aria-hidden
          className="grid shrink-0 place-items-center bg-muted text-foreground h-14 w-14 rounded-[1.25rem]"
          animate={{ y: dragging && !reduce ? -2 : 0 }}
          transition={{ duration: 0.16, ease: easeOut }}
        >
          <CloudUpload className="h-6 w-6" />
        </motion.span>
        <span className="min-w-0 flex-1">
          <span className="block font-semibold text-foreground text-sm">{atLimit ? 'Upload limit reached' : title}</span>
          <span className="block text-xs text-muted-foreground mt-0.5">{atLimit ? `${value.length} of ${maxFiles} files added` : description}</span>
        </span>
        <span className="shrink-0 rounded-full border border-border text-xs font-medium text-foreground transition-colors duration-150 group-hover:bg-muted px-3.5 py-2">
          {browseLabel}
        </span>
      </button>
      <ul className="space-y-2">
        <AnimatePresence initial={false}>
          {value.map((item) => (
            <UploadItemRow key={item.id} item={item} onRemove={remove} onRetry={retry} reduce={reduce} />
          ))}
        </AnimatePresence>
      </ul>
    </div>
  )
}
