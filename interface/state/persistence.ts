import { createDefaultWorkspace } from '../model/factories'
import { loadSchema } from '../model/load-schema'
import type * as Schema from '../model/schema'
import type { Workspace } from '../model/schema'
import { assertReadable } from '../model/stored-text'
import { isDesktop, platform } from './platform'
import { storage, type BackupInfo } from './storage'
import { savedText, type SavedText } from './workspace-text'

export { hostStart } from './platform'
export { isDesktop }
export { backupsKey, workspaceKey, type BackupInfo, type LocalBackupEntry } from './storage'

const backupMissing = 'Backup findes ikke'

// The tail of the chain of saves: every save waits for the one before it, whatever its outcome.
let saveQueue: Promise<void> = Promise.resolve()

/** A stored text as a validated workspace; refused, as the host refuses it, when it holds a lone surrogate. */
function readStored(text: string, { parseWorkspace }: typeof Schema): Workspace {
  const value: unknown = JSON.parse(text)
  assertReadable(value, text)
  return parseWorkspace(value)
}

export async function loadWorkspace(): Promise<Workspace> {
  const [text, schema] = await Promise.all([storage.load(), loadSchema()])
  if (text === null || text === undefined || text === '') return createDefaultWorkspace()
  return readStored(text, schema)
}

// A save costs time in proportion to the workspace (the host checks and stores the whole text, and the first save of a
// page sends all of it); it is sent once the frame showing the change has been painted, so what was typed shows at
// once. A hidden page paints nothing, so there the save waits for no frame.
function paintedFrame(): Promise<void> {
  return new Promise((resolve) => {
    if (typeof requestAnimationFrame !== 'function' || typeof document === 'undefined' || document.visibilityState === 'hidden') {
      resolve()
      return
    }
    const fallback = setTimeout(resolve, 500)
    requestAnimationFrame(() =>
      setTimeout(() => {
        clearTimeout(fallback)
        resolve()
      }, 0),
    )
  })
}

/** Queues a write of the workspace as it is now (`saved` when the caller has serialised it already); settles when this write has run. */
export function saveWorkspace(workspace: Workspace, saved?: SavedText): Promise<void> {
  let write: () => Promise<void>
  try {
    const data = saved ?? savedText(workspace)
    // The frame is awaited from the change, so saves queued behind a slow one wait for no further frames.
    const painted = paintedFrame()
    write = () => painted.then(() => storage.save(data))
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
  return storage.createBackup(async (text) => (await loadSchema()).parseWorkspace(JSON.parse(text)).settings.backupRetention)
}

/** Newest first; does not wait for pending saves. */
export function listBackups(): Promise<BackupInfo[]> {
  return storage.listBackups()
}

/** The backup's workspace, validated; does not wait for pending saves. */
export async function readBackup(name: string): Promise<Workspace> {
  const [text, schema] = await Promise.all([storage.readBackup(name), loadSchema()])
  if (!text) throw new Error(backupMissing)
  return readStored(text, schema)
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
