import { bridge, type Bridge } from './platform'
import { textChange, type SavedText } from './workspace-text'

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

/** Where the workspace text and its backups are kept; every failure rejects with the store's own error unchanged. */
export interface WorkspaceStorage {
  /** The stored workspace text; null or empty when nothing is stored. */
  load(): Promise<string | null>
  /** Stores the whole text of `saved`; its parts let a store that keeps the last text take only the change. */
  save(saved: SavedText): Promise<void>
  /** The new backup's name; `retention` reads how many backups to keep from the stored text, where the page keeps them. */
  createBackup(retention: (text: string) => number | Promise<number>): Promise<string>
  /** Newest first. */
  listBackups(): Promise<BackupInfo[]>
  /** The backup's workspace text; null or empty when there is no such backup. */
  readBackup(name: string): Promise<string | null>
}

export const workspaceKey = 'vestrand-workspace'
export const backupsKey = 'vestrand-backups'

const noStoredData = 'Ingen gemte data'

/** The host's refusal of a change whose base text it does not hold; the save is then sent whole. */
export const baseNotHeld = 'base text not held'

// Serials stay unique for the program's life, across reloads of its page, by a random part drawn once per load.
const pageSerial = Array.from(crypto.getRandomValues(new Uint32Array(2)), (part) => part.toString(36)).join('')
let serials = 0

/** A name for one save, unique for the life of the program. */
function nextSerial(): string {
  serials += 1
  return `${pageSerial}-${serials}`
}

/**
 * The desktop host's commands, over the bridge. After the first save of a page, a save sends only its change to the
 * text of the last save the host took, which the host applies to its own copy.
 */
export function createDesktopStorage(host: Bridge): WorkspaceStorage {
  const invoke = async <T>(command: string, args: Record<string, unknown> = {}) => (await host.invoke(command, args)) as T
  // The last save seen to succeed; its joined text is not needed to compare against, and once written it is a flat copy of the whole workspace.
  let held: { saved: SavedText; serial: string } | null = null
  return {
    load: () => invoke<string | null>('load_workspace'),
    async save(saved) {
      const serial = nextSerial()
      const whole = () => invoke('save_workspace', { data: saved.text, serial })
      const change = held ? { base: held.serial, ...textChange(held.saved, saved), size: saved.bytes } : null
      // A change of half the text or more (an import, a restore) goes whole: the host then has nothing to put together.
      if (change === null || change.text.length * 2 > saved.text.length) {
        await whole()
      } else {
        try {
          await invoke('save_workspace', { change, serial })
        } catch (error) {
          if (error !== baseNotHeld) throw error
          await whole()
        }
      }
      held = { saved: saved.parts ? { ...saved, text: '' } : saved, serial }
    },
    // The host applies its own retention.
    createBackup: () => invoke<string>('create_backup'),
    listBackups: () => invoke<BackupInfo[]>('list_backups'),
    readBackup: (name) => invoke<string | null>('read_backup', { name }),
  }
}

/** The browser's local storage: the workspace under one key, its backups as a list under another. */
export function createBrowserStorage(store: () => Storage = () => localStorage): WorkspaceStorage {
  const readBackups = () => JSON.parse(store().getItem(backupsKey) ?? '[]') as LocalBackupEntry[]
  return {
    load: async () => store().getItem(workspaceKey),
    // A write the quota refuses throws before anything is replaced, so the previous text stays stored.
    save: async (saved) => store().setItem(workspaceKey, saved.text),
    async createBackup(retention) {
      const text = store().getItem(workspaceKey)
      if (!text) throw new Error(noStoredData)
      const keep = await retention(text)
      // The list is read and written with no wait between, so a backup made meanwhile is kept.
      const backups = readBackups()
      const created = Date.now()
      const entry: LocalBackupEntry = { name: `vestrand-${created}.backup`, created, size: text.length, data: text }
      store().setItem(backupsKey, JSON.stringify([entry, ...backups].slice(0, keep)))
      return entry.name
    },
    listBackups: async () => readBackups(),
    readBackup: async (name) => readBackups().find((entry) => entry.name === name)?.data ?? null,
  }
}

export const storage: WorkspaceStorage = bridge ? createDesktopStorage(bridge) : createBrowserStorage()
