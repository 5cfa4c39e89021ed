import { File as FileIcon, FileArchive, FileAudio, FileCode2, FileImage, FileSpreadsheet, FileText, FileVideo, type LucideIcon } from 'lucide-react'

export type UploadStatus = 'queued' | 'uploading' | 'success' | 'error'

/** One entry of the upload queue; the owner of the queue keeps the list. */
export interface UploadItem {
  id: string
  name: string
  size: number
  type: string
  progress?: number
  status?: UploadStatus
  error?: string
  file?: File
}

/** A new queue entry for a file taken in one addition at `index`: reading starts at once. */
export function createUploadItem(file: File, index: number): UploadItem {
  return { id: `${Date.now()}-${index}-${file.name}`, name: file.name, size: file.size, type: file.type, progress: 0, status: 'uploading', file }
}

/** The progress a row shows: full once the item is ready, else its progress kept to 0..100 (0 when missing). */
export function shownProgress(item: Pick<UploadItem, 'progress' | 'status'>): number {
  if (item.status === 'success') return 100
  const progress = item.progress
  if (typeof progress !== 'number' || Number.isNaN(progress)) return 0
  return Math.min(100, Math.max(0, progress))
}

const units = ['B', 'KB', 'MB', 'GB', 'TB']

/** A size in bytes as people read it: 1.5 KB, 11 KB, 48 MB. */
export function formatFileSize(bytes: number): string {
  if (!(Number.isFinite(bytes) && bytes > 0)) return '0 B'
  const n = Math.max(0, Math.min(4, Math.floor(Math.log(bytes) / Math.log(1024))))
  const value = bytes / 1024 ** n
  const text = value >= 10 || n === 0 ? String(Math.round(value)) : (Math.round(value * 10) / 10).toFixed(1)
  return `${text} ${units[n]}`
}

function extension(name: string): string | null {
  const dot = name.lastIndexOf('.')
  return dot < 0 ? null : name.slice(dot + 1)
}

/** The file's kind in capitals: its extension, else the subtype of its MIME type, else FILE. */
export function fileTypeLabel(item: Pick<UploadItem, 'name' | 'type'>): string {
  const ext = extension(item.name)
  if (ext) return ext.toUpperCase()
  if (item.type === '') return 'FILE'
  return item.type.slice(item.type.lastIndexOf('/') + 1).toUpperCase()
}

const archives = new Set(['zip', 'rar', '7z', 'tar', 'gz'])
const sheets = new Set(['csv', 'xls', 'xlsx'])
const documents = new Set(['pdf', 'doc', 'docx', 'md', 'txt'])
const code = new Set(['css', 'html', 'json', 'mdx', 'xml', 'yaml', 'yml', 'js', 'jsx', 'mjs', 'cjs', 'ts', 'tsx', 'py', 'rb', 'go', 'rs', 'java', 'c', 'h', 'cpp', 'cs', 'php', 'sh'])

/** The icon of a file's kind, by the first rule that matches its MIME type or extension. */
export function fileTypeIcon(item: Pick<UploadItem, 'name' | 'type'>): LucideIcon {
  const ext = (extension(item.name) ?? '').toLowerCase()
  const type = item.type
  if (type.startsWith('image/')) return FileImage
  if (type.startsWith('video/')) return FileVideo
  if (type.startsWith('audio/')) return FileAudio
  if (type.includes('zip') || type.includes('compressed') || archives.has(ext)) return FileArchive
  if (type.includes('spreadsheet') || type.includes('excel') || sheets.has(ext)) return FileSpreadsheet
  if (type.includes('pdf') || type.startsWith('text/') || documents.has(ext)) return FileText
  if (code.has(ext)) return FileCode2
  return FileIcon
}
