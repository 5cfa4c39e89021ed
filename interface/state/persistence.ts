import { createDefaultWorkspace } from '../model/factories'
import { parseWorkspace, type Workspace } from '../model/schema'
import { invoke, isDesktop, platform } from './platform'

export { isDesktop }

/** One backup as the host lists it; `size` is the file's size in bytes. */
export interface BackupInfo {
  name: string
  created: number
  size: number
}

/** A backup kept in the browser's local storage; here `size` counts the UTF-16 code units of `data`. */
export interface LocalBackupEntry extends BackupInfo {
  data: string
}

export const workspaceKey = 'vestrand-workspace'
export const backupsKey = 'vestrand-backups'

const noStoredData = 'Ingen gemte data'
const backupMissing = 'Backup findes ikke'

// The tail of the chain of saves: every save waits for the one before it, whatever its outcome.
let saveQueue: Promise<void> = Promise.resolve()

function readLocalBackups(): LocalBackupEntry[] {
  return JSON.parse(localStorage.getItem(backupsKey) ?? '[]') as LocalBackupEntry[]
}

export async function loadWorkspace(): Promise<Workspace> {
  const text = isDesktop ? await invoke<string | null>('load_workspace') : localStorage.getItem(workspaceKey)
  if (text === null || text === undefined || text === '') return createDefaultWorkspace()
  return parseWorkspace(JSON.parse(text))
}

async function writeWorkspace(data: string): Promise<void> {
  if (isDesktop) await invoke('save_workspace', { data })
  else localStorage.setItem(workspaceKey, data)
}

/** Queues a write of the workspace as it is now (`text` when the caller has serialised it already); settles when this write has run. */
export function saveWorkspace(workspace: Workspace, text?: string): Promise<void> {
  let write: () => Promise<void>
  try {
    const data = text ?? JSON.stringify(workspace)
    write = () => writeWorkspace(data)
  } catch (error) {
    write = () => Promise.reject(error)
  }
  const link = saveQueue.catch(() => undefined).then(write)
  saveQueue = link
  return link
}

/** Settles with the outcome of the most recently requested save. */
export function waitForSaves(): Promise<void> {
  return saveQueue
}

export async function createBackup(): Promise<string> {
  await waitForSaves()
  if (isDesktop) {
    return invoke<string>('create_backup')
  }
  const text = localStorage.getItem(workspaceKey)
  if (!text) throw new Error(noStoredData)
  const backups = readLocalBackups()
  const created = Date.now()
  const entry: LocalBackupEntry = { name: `vestrand-${created}.backup`, created, size: text.length, data: text }
  const keep = parseWorkspace(JSON.parse(text)).settings.backupRetention
  localStorage.setItem(backupsKey, JSON.stringify([entry, ...backups].slice(0, keep)))
  return entry.name
}

/** Newest first; does not wait for pending saves. */
export async function listBackups(): Promise<BackupInfo[]> {
  if (isDesktop) return invoke<BackupInfo[]>('list_backups')
  return readLocalBackups()
}

/** The backup's workspace, validated; does not wait for pending saves. */
export async function readBackup(name: string): Promise<Workspace> {
  const text = isDesktop
    ? await invoke<string | null>('read_backup', { name })
    : readLocalBackups().find((entry) => entry.name === name)?.data
  if (!text) throw new Error(backupMissing)
  return parseWorkspace(JSON.parse(text))
}

/** True when written, false when the user cancelled the save dialog. */
export async function saveFileAs(fileName: string, bytes: Uint8Array, mimeType: string): Promise<boolean> {
  const extension = fileName.slice(fileName.lastIndexOf('.') + 1)
  const path = await platform.saveDialog({
    defaultPath: fileName,
    filter: { name: extension.toUpperCase(), extensions: [extension] },
  })
  if (path === null) return false
  await platform.writeFile(path, bytes, mimeType)
  return true
}

/** The chosen folder, or null when cancelled (always null in a browser). */
export function pickFolder(): Promise<string | null> {
  return platform.pickFolder()
}

export function openBackupFolder(): Promise<void> {
  return platform.openBackupFolder()
}
