// @vitest-environment jsdom
import { afterEach, describe, expect, it, vi } from 'vitest'
import {
  closeRequestedEvent,
  createBrowserPlatform,
  createDesktopPlatform,
  encodeBase64,
  endRequestedEvent,
  storageLostEvent,
  type CloseRequestHandler,
} from './platform'
import { fakeBridge, settle } from './testing/fake-bridge'

afterEach(() => {
  vi.restoreAllMocks()
  vi.unstubAllGlobals()
})

/** A desktop platform whose window events come from a private target. */
function desktop(auto: Parameters<typeof fakeBridge>[0] = {}) {
  const host = fakeBridge({
    window_close_listen: () => null,
    window_close_unlisten: () => null,
    window_destroy: () => null,
    ...auto,
  })
  const windowEvents = new EventTarget()
  const platform = createDesktopPlatform(host.bridge, windowEvents)
  const requestClose = async () => {
    windowEvents.dispatchEvent(new CustomEvent(closeRequestedEvent))
    await settle()
  }
  return { host, platform, requestClose, windowEvents }
}

describe('close requests (desktop)', () => {
  it.each<[string, CloseRequestHandler, boolean]>([
    ['a handler that lets the request pass', () => undefined, true],
    ['a handler that cancels it', (event) => event.preventDefault(), false],
    ['an asynchronous handler that cancels after a wait', async (event) => {
      await settle()
      event.preventDefault()
    }, false],
    ['a handler that fails', () => {
      throw new Error('boom')
    }, false],
  ])('%s: window destroyed = %s', async (_label, handler, destroyed) => {
    vi.spyOn(console, 'error').mockImplementation(() => undefined)
    const { host, platform, requestClose } = desktop()
    await platform.onCloseRequested(handler)
    expect(host.commands()).toEqual(['window_close_listen'])
    await requestClose()
    await settle()
    expect(host.commands().includes('window_destroy')).toBe(destroyed)
  })

  it('destroys the window only after an asynchronous handler has finished', async () => {
    const { host, platform, requestClose } = desktop()
    let finish = () => {}
    await platform.onCloseRequested(() => new Promise<void>((resolve) => (finish = resolve)))
    await requestClose()
    expect(host.commands()).not.toContain('window_destroy')
    finish()
    await settle()
    expect(host.commands()).toContain('window_destroy')
  })

  it('keeps the host listening until the last subscriber leaves', async () => {
    const { host, platform, requestClose } = desktop()
    const handled: string[] = []
    const first = await platform.onCloseRequested((event) => {
      handled.push('first')
      event.preventDefault()
    })
    const second = await platform.onCloseRequested((event) => {
      handled.push('second')
      event.preventDefault()
    })
    await first()
    await first()
    expect(host.commands()).not.toContain('window_close_unlisten')
    await requestClose()
    expect(handled).toEqual(['second'])
    await second()
    expect(host.commands().filter((command) => command === 'window_close_unlisten')).toHaveLength(1)
    await requestClose()
    expect(handled).toEqual(['second'])
  })

  it('a refused listen rejects with the host error unchanged and leaves no handler behind', async () => {
    const { host, platform, requestClose } = desktop({
      window_close_listen: () => {
        throw 'plugin:window|close_listen not allowed'
      },
    })
    const handler = vi.fn()
    await expect(platform.onCloseRequested(handler)).rejects.toBe('plugin:window|close_listen not allowed')
    await requestClose()
    expect(handler).not.toHaveBeenCalled()
    expect(host.commands()).toEqual(['window_close_listen'])
  })
})

describe('the host’s word that its storage is lost', () => {
  it('reaches the handler each time the desktop host says it, until the unsubscribe; a plain browser never says it', () => {
    const { platform, windowEvents } = desktop()
    const heard = vi.fn()
    const stop = platform.onStorageLost(heard)
    windowEvents.dispatchEvent(new CustomEvent(storageLostEvent))
    windowEvents.dispatchEvent(new CustomEvent(storageLostEvent))
    expect(heard).toHaveBeenCalledTimes(2)
    stop()
    windowEvents.dispatchEvent(new CustomEvent(storageLostEvent))
    expect(heard).toHaveBeenCalledTimes(2)

    const browserHeard = vi.fn()
    createBrowserPlatform().onStorageLost(browserHeard)
    window.dispatchEvent(new CustomEvent(storageLostEvent))
    expect(browserHeard).not.toHaveBeenCalled()
  })
})

describe('the system’s request to end', () => {
  it('reaches the handler on the desktop until the unsubscribe, a failing one only logged; a plain browser never hears it', async () => {
    const logged = vi.spyOn(console, 'error').mockImplementation(() => undefined)
    const { host, platform, windowEvents } = desktop()
    const heard = vi.fn(async () => {
      throw 'window is gone'
    })
    const stop = platform.onEndRequested(heard)
    windowEvents.dispatchEvent(new CustomEvent(endRequestedEvent))
    await settle()
    expect(heard).toHaveBeenCalledTimes(1)
    expect(logged).toHaveBeenCalledWith('window is gone')
    // The handler destroys the window itself: the platform asks nothing of the host.
    expect(host.commands()).toEqual([])
    stop()
    windowEvents.dispatchEvent(new CustomEvent(endRequestedEvent))
    expect(heard).toHaveBeenCalledTimes(1)

    const browserHeard = vi.fn(async () => undefined)
    createBrowserPlatform().onEndRequested(browserHeard)
    window.dispatchEvent(new CustomEvent(endRequestedEvent))
    expect(browserHeard).not.toHaveBeenCalled()
  })
})

describe('window and web view commands (desktop)', () => {
  it.each([
    ['closeWindow', 'window_close', {}],
    ['destroyWindow', 'window_destroy', {}],
    ['setZoom', 'webview_set_zoom', { factor: 1.25 }],
    ['openBackupFolder', 'open_backup_folder', {}],
  ] as const)('%s sends %s', async (operation, command, args) => {
    const { host, platform } = desktop({ [command]: () => null })
    const run = platform[operation] as (factor?: number) => Promise<void>
    await expect(run(1.25)).resolves.toBeUndefined()
    expect(host.last(command).args).toEqual(args)
  })

  it('passes a failed zoom on as the host string', async () => {
    const { platform } = desktop({
      webview_set_zoom: () => {
        throw 'command webview_set_zoom not found'
      },
    })
    await expect(platform.setZoom(1.5)).rejects.toBe('command webview_set_zoom not found')
  })

  it('settles each call with its own reply when the host answers out of order', async () => {
    const host = fakeBridge()
    const platform = createDesktopPlatform(host.bridge, new EventTarget())
    const folder = platform.pickFolder()
    const path = platform.saveDialog({ defaultPath: 'Plan.pdf', filter: { name: 'PDF', extensions: ['pdf'] } })
    await settle()
    host.last('dialog_save').resolve('/home/ida/Plan.pdf')
    host.last('dialog_pick_folder').resolve('/home/ida')
    expect(await path).toBe('/home/ida/Plan.pdf')
    expect(await folder).toBe('/home/ida')
  })
})

describe('encodeBase64', () => {
  it.each([0, 1, 2, 3, 24_575, 24_576, 24_577, 100_000])('matches standard base64 for %i bytes', (length) => {
    const bytes = new Uint8Array(length).map((_, index) => (index * 31 + 7) % 256)
    expect(encodeBase64(bytes)).toBe(Buffer.from(bytes).toString('base64'))
  })

  it('encodes a view into a larger buffer by its own bytes only', () => {
    const whole = new Uint8Array([9, 1, 2, 3, 9])
    expect(encodeBase64(whole.subarray(1, 4))).toBe(Buffer.from([1, 2, 3]).toString('base64'))
  })
})

describe('browser platform', () => {
  it('intercepts no closing, has no folder picker and no backup folder', async () => {
    const platform = createBrowserPlatform()
    const handler = vi.fn()
    const unlisten = await platform.onCloseRequested(handler)
    window.dispatchEvent(new CustomEvent(closeRequestedEvent))
    await unlisten()
    expect(handler).not.toHaveBeenCalled()
    expect(await platform.pickFolder()).toBeNull()
    await expect(platform.openBackupFolder()).resolves.toBeUndefined()
    await expect(platform.setZoom(1.5)).resolves.toBeUndefined()
  })

  it('treats the suggested name as chosen, since the browser downloads it', async () => {
    const platform = createBrowserPlatform()
    expect(await platform.saveDialog({ defaultPath: 'Plan.png', filter: { name: 'PNG', extensions: ['png'] } })).toBe(
      'Plan.png',
    )
  })
})
