import { bridge, type Bridge } from './platform'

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
  save(text: string): Promise<void>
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

/** The desktop host's commands, over the bridge. */
export function createDesktopStorage(host: Bridge): WorkspaceStorage {
  const invoke = async <T>(command: string, args: Record<string, unknown> = {}) => (await host.invoke(command, args)) as T
  return {
    load: () => invoke<string | null>('load_workspace'),
    save: async (data) => {
      await invoke('save_workspace', { data })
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
    save: async (text) => store().setItem(workspaceKey, text),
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
