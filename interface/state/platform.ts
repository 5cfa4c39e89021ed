/** What the host hands the page before its scripts run. */
export interface HostStart {
  /** The stored theme, so the start-up screen is drawn in it from the first frame. */
  readonly theme?: 'light' | 'dark' | 'system'
  /** Where backups go while the settings name no folder. */
  readonly backupFolder?: string
  /** The window is drawn without a GPU: every frame of a full-window animation is composited on the CPU. */
  readonly softwareRendering?: boolean
}

/** What the desktop host injects into its own pages; `invoke` rejects with the host's error as a plain string. */
export interface Bridge {
  readonly desktop: true
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>
  readonly start?: HostStart
}

export interface CloseRequestEvent {
  preventDefault(): void
  readonly defaultPrevented: boolean
}

export type CloseRequestHandler = (event: CloseRequestEvent) => void | Promise<void>

export interface SaveDialogOptions {
  defaultPath?: string
  filter: { name: string; extensions: string[] }
}

/** Everything desktop-only that the interface calls; every failure rejects with the platform's error unchanged. */
export interface Platform {
  /** The handler sees every close request first; the window is destroyed once it has finished without preventDefault. Resolves with the unsubscribe. */
  onCloseRequested(handler: CloseRequestHandler): Promise<() => Promise<void>>
  /** Raises a close request, as the title-bar button does. */
  closeWindow(): Promise<void>
  /**
   * Calls `handler` when the system asks the program to end (a log-out, a shut-down, Ctrl+C in its terminal) while
   * close requests are listened for: the handler stores what it can and destroys the window itself, with no question;
   * the host closes the window without it after a deadline. Returns the unsubscribe.
   */
  onEndRequested(handler: () => Promise<void>): () => void
  /** Calls `handler` each time the host says its database was deleted or replaced, so that nothing can be stored any more; it may say so again. Returns the unsubscribe. */
  onStorageLost(handler: () => void): () => void
  destroyWindow(): Promise<void>
  setZoom(factor: number): Promise<void>
  /** Null when cancelled. */
  saveDialog(options: SaveDialogOptions): Promise<string | null>
  /** Only to a path that the save dialog has returned in this run. */
  writeFile(path: string, bytes: Uint8Array, mimeType: string): Promise<void>
  /** Null when cancelled. */
  pickFolder(): Promise<string | null>
  openBackupFolder(): Promise<void>
}

export const closeRequestedEvent = 'vestrand:close-requested'
export const storageLostEvent = 'vestrand:storage-lost'
export const endRequestedEvent = 'vestrand:end-requested'

function findBridge(): Bridge | undefined {
  const candidate = (globalThis as { __VESTRAND__?: Bridge }).__VESTRAND__
  return candidate?.desktop === true ? candidate : undefined
}

/** The host's bridge inside the desktop host; undefined in a plain browser. */
export const bridge = findBridge()

/** Decided once, when the scripts start. */
export const isDesktop = bridge !== undefined

/** Empty in a plain browser. */
export const hostStart: HostStart = bridge?.start ?? {}

/** A host rejection passes through untouched, so it never gains an "Error: " prefix. */
export async function invoke<T = unknown>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  if (!bridge) throw new Error(`no desktop host for ${command}`)
  return (await bridge.invoke(command, args)) as T
}

// A multiple of 3, so the encoded chunks join without padding in between.
const base64Chunk = 3 * 8192

/** Large files cross the bridge as one base64 string, never as a JSON array of numbers. */
export function encodeBase64(bytes: Uint8Array): string {
  const native = (bytes as Uint8Array & { toBase64?: () => string }).toBase64
  if (typeof native === 'function') return native.call(bytes)
  const parts: string[] = []
  for (let start = 0; start < bytes.length; start += base64Chunk) {
    const chunk = bytes.subarray(start, start + base64Chunk)
    parts.push(btoa(String.fromCharCode.apply(null, chunk as unknown as number[])))
  }
  return parts.join('')
}

export function createDesktopPlatform(host: Bridge, events?: EventTarget): Platform {
  const call = async (command: string, args: Record<string, unknown> = {}) => {
    await host.invoke(command, args)
  }
  // The host keeps one listening flag, so it is cleared only when the last subscriber leaves.
  let subscribers = 0

  async function answer(handler: CloseRequestHandler) {
    let prevented = false
    const event: CloseRequestEvent = {
      preventDefault: () => {
        prevented = true
      },
      get defaultPrevented() {
        return prevented
      },
    }
    await handler(event)
    if (!prevented) await call('window_destroy')
  }

  return {
    async onCloseRequested(handler) {
      const target = events ?? window
      const listener = () => {
        // A handler that throws keeps the window open; the error is only logged.
        answer(handler).catch((error: unknown) => console.error(error))
      }
      target.addEventListener(closeRequestedEvent, listener)
      subscribers += 1
      try {
        await call('window_close_listen')
      } catch (error) {
        target.removeEventListener(closeRequestedEvent, listener)
        subscribers -= 1
        throw error
      }
      let subscribed = true
      return async () => {
        if (!subscribed) return
        subscribed = false
        target.removeEventListener(closeRequestedEvent, listener)
        subscribers -= 1
        if (subscribers === 0) await call('window_close_unlisten')
      }
    },
    closeWindow: () => call('window_close'),
    onEndRequested(handler) {
      const target = events ?? window
      // A handler that fails leaves the window to the host's deadline; the error is only logged.
      const listener = () => void handler().catch((error: unknown) => console.error(error))
      target.addEventListener(endRequestedEvent, listener)
      return () => target.removeEventListener(endRequestedEvent, listener)
    },
    onStorageLost(handler) {
      // A stand-in host outside a page has no window to tell it.
      const target = events ?? (typeof window === 'undefined' ? null : window)
      if (!target) return () => {}
      const listener = () => handler()
      target.addEventListener(storageLostEvent, listener)
      return () => target.removeEventListener(storageLostEvent, listener)
    },
    destroyWindow: () => call('window_destroy'),
    setZoom: (factor) => call('webview_set_zoom', { factor }),
    async saveDialog(options) {
      const path = await host.invoke('dialog_save', { ...options })
      return typeof path === 'string' && path !== '' ? path : null
    },
    writeFile: (path, bytes) => call('file_write', { path, base64: encodeBase64(bytes) }),
    async pickFolder() {
      const path = await host.invoke('dialog_pick_folder', {})
      return typeof path === 'string' && path !== '' ? path : null
    },
    openBackupFolder: () => call('open_backup_folder'),
  }
}

export const objectUrlLifetimeMs = 1000

export function createBrowserPlatform(): Platform {
  return {
    // A plain browser intercepts no closing.
    onCloseRequested: async () => async () => {},
    closeWindow: async () => window.close(),
    // No system asks a page in a plain browser to end.
    onEndRequested: () => () => {},
    // Local storage has no file to lose under the page.
    onStorageLost: () => () => {},
    destroyWindow: async () => window.close(),
    // The browser scales through the style sheet instead.
    setZoom: async () => {},
    // The browser's own download takes the place of the dialog: the suggested name is the chosen one.
    saveDialog: async (options) => options.defaultPath ?? 'download',
    async writeFile(path, bytes, mimeType) {
      const url = URL.createObjectURL(new Blob([bytes.slice()], { type: mimeType }))
      try {
        const link = document.createElement('a')
        link.href = url
        link.download = path
        link.click()
      } finally {
        setTimeout(() => URL.revokeObjectURL(url), objectUrlLifetimeMs)
      }
    },
    pickFolder: async () => null,
    openBackupFolder: async () => {},
  }
}

export const platform: Platform = bridge ? createDesktopPlatform(bridge) : createBrowserPlatform()
