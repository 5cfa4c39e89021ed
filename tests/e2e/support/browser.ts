/**
 * Browser tests: Debian's Chromium driven by playwright-core against built pages.
 *
 * The global setup (vitest.e2e.config.ts) builds the harness app from tests/harness (into a
 * folder of its own under build/) and serves it under /harness/, and dist/ (run `npm run build`
 * first) at /, on 127.0.0.1 with a free port. `npx vite build -c vite.harness.config.ts` builds
 * the harness into build/harness for a look by hand.
 * To show a component, add tests/harness/pages/<name>.tsx with a default-exported component;
 * it is rendered with the app style sheet (interface/styles/app.css).
 *
 *   import { describe, expect, test } from 'vitest'
 *   import { useBrowser, openHarness } from './support/browser'
 *   const browser = useBrowser()                  // one Chromium per file
 *   test('…', async () => {
 *     const page = await browser.sharedPage()     // one page for the file; or newPage() for a fresh context
 *     await openHarness(page, 'buttons', { theme: 'dark', motion: 'off' })
 *     expect(await page.locator('[data-slot=button]').count()).toBe(3)
 *   })
 *
 * `openApp(page)` loads the shipped interface from dist/ instead.
 * Run: `npx vitest run -c vitest.e2e.config.ts [tests/e2e/<file>]`.
 */
import { existsSync } from 'node:fs'
import { afterAll, afterEach, beforeAll, inject } from 'vitest'
import { chromium, type Browser, type BrowserContext, type BrowserContextOptions, type Page } from 'playwright-core'

export const chromiumFlags = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--no-first-run',
]

// Software WebGL2 for pages that draw with it (pass as `extraArgs`).
export const webglFlags = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist']

export interface BrowserOptions {
  extraArgs?: string[]
  context?: BrowserContextOptions
  /** Runs once on the shared page when it is made, the one place for an init script it keeps for the file. */
  sharedSetup?: (page: Page) => Promise<void>
}

export interface TestBrowser {
  /** The shared browser of this file; available inside tests and hooks. */
  readonly browser: Browser
  /** A page in a fresh context (own storage); closed after the current test. */
  newPage(options?: BrowserContextOptions): Promise<Page>
  /**
   * One page for the whole file, for tests that begin by opening their page: a new page costs a renderer
   * process, seconds on a busy machine. After each test that used it, its site storage, permissions,
   * routes, emulated media and viewport are reset. Tests that add init scripts, bindings or listeners
   * that must not outlive them take `newPage()`.
   */
  sharedPage(): Promise<Page>
}

// Debian's headless build of the same Chromium starts in a third of the time and makes pages far cheaper;
// the full browser stands in where it is not installed (`make deps` installs it).
export const chromiumPath = existsSync('/usr/bin/chromium-headless-shell') ? '/usr/bin/chromium-headless-shell' : '/usr/bin/chromium'

export function launchChromium(extraArgs: string[] = []): Promise<Browser> {
  return chromium.launch({ executablePath: chromiumPath, headless: true, args: [...chromiumFlags, ...extraArgs] })
}

/** Registers hooks that launch one Chromium for the calling test file. */
export function useBrowser(options: BrowserOptions = {}): TestBrowser {
  let browser: Browser | undefined
  let open: BrowserContext[] = []
  let shared: Page | undefined
  let sharedUsed = false
  const contextOptions: BrowserContextOptions = { viewport: defaultViewport, ...options.context }
  beforeAll(async () => {
    browser = await launchChromium(options.extraArgs)
  })
  afterEach(async () => {
    const closing = open
    open = []
    await Promise.all(closing.map((context) => context.close()))
    if (shared && sharedUsed) {
      sharedUsed = false
      await resetShared(shared, contextOptions).catch(async () => {
        // A page that cannot be reset is replaced, so the next test starts clean.
        await shared?.context().close()
        shared = undefined
      })
    }
  })
  afterAll(async () => {
    await browser?.close()
  })
  return {
    get browser() {
      if (!browser) throw new Error('the browser is only available inside tests and hooks')
      return browser
    },
    async newPage(extra) {
      if (!browser) throw new Error('the browser is only available inside tests and hooks')
      const context = await browser.newContext({ ...contextOptions, ...extra })
      open.push(context)
      return context.newPage()
    },
    async sharedPage() {
      if (!browser) throw new Error('the browser is only available inside tests and hooks')
      if (!shared || shared.isClosed()) {
        const page = await (await browser.newContext(contextOptions)).newPage()
        await options.sharedSetup?.(page)
        shared = refuseLasting(page)
      }
      sharedUsed = true
      return shared
    },
  }
}

const defaultViewport = { width: 1280, height: 800 }

// What would stay for the shared page's life, into later tests, fails at once instead.
function refuseLasting(page: Page): Page {
  const refuse = (what: string) => () => {
    throw new Error(`${what} would outlive the test on the shared page; take browser.newPage()`)
  }
  for (const target of [page, page.context()] as unknown as Record<string, unknown>[]) {
    for (const name of ['addInitScript', 'exposeFunction', 'exposeBinding']) target[name] = refuse(name)
  }
  const clock = page.clock as unknown as Record<string, unknown>
  for (const name of ['install', 'setFixedTime', 'setSystemTime']) clock[name] = refuse(`clock.${name}`)
  return page
}

// Leaves the shared page as a fresh one would start: blank, with no stored data for the test site.
async function resetShared(page: Page, options: BrowserContextOptions): Promise<void> {
  const context = page.context()
  await page.unrouteAll({ behavior: 'ignoreErrors' })
  await context.unrouteAll({ behavior: 'ignoreErrors' })
  // Session storage belongs to the tab, not the site, so it is cleared from the page itself.
  await page.evaluate(() => sessionStorage.clear()).catch(() => undefined)
  await page.goto('about:blank')
  // A fresh page has its pointer in the corner, no button and no key held; a test that failed midway may leave them.
  await page.mouse.up()
  for (const key of ['Shift', 'Control', 'Alt', 'Meta']) await page.keyboard.up(key)
  await page.mouse.move(0, 0)
  const session = await context.newCDPSession(page)
  try {
    await session.send('Storage.clearDataForOrigin', { origin: new URL(baseUrl()).origin, storageTypes: 'all' })
  } finally {
    await session.detach()
  }
  await context.clearCookies()
  await context.clearPermissions()
  await page.emulateMedia({
    media: null,
    colorScheme: options.colorScheme ?? 'light',
    reducedMotion: options.reducedMotion ?? 'no-preference',
    forcedColors: options.forcedColors ?? 'none',
  })
  const size = options.viewport ?? defaultViewport
  const now = page.viewportSize()
  if (now?.width !== size.width || now.height !== size.height) await page.setViewportSize(size)
}

export function baseUrl(): string {
  return inject('baseUrl')
}

export interface HarnessOptions {
  theme?: 'light' | 'dark'
  motion?: 'on' | 'off'
  /** Further query parameters for the page itself. */
  query?: Record<string, string>
}

/** Opens tests/harness/pages/<name>.tsx and waits until it has rendered and fonts are settled. */
export async function openHarness(page: Page, name: string, options: HarnessOptions = {}): Promise<void> {
  const query = new URLSearchParams({ page: name, ...options.query })
  if (options.theme === 'dark') query.set('theme', 'dark')
  if (options.motion === 'off') query.set('motion', 'off')
  await page.goto(`${baseUrl()}/harness/?${query}`)
  await page.waitForFunction(() => document.documentElement.dataset.harness !== undefined)
  const state = await page.evaluate(() => document.documentElement.dataset.harness)
  if (state !== 'ready') throw new Error(`harness page "${name}" is ${state}: ${await page.textContent('#harness-error')}`)
  await page.evaluate(() => document.fonts.ready.then(() => undefined))
}

/** Opens the shipped interface from dist/ at `path`; `until` 'domcontentloaded' where a resource is held back on purpose. */
export async function openApp(page: Page, path = '/', until: 'load' | 'domcontentloaded' = 'load'): Promise<void> {
  await page.goto(`${baseUrl()}${path}`, { waitUntil: until })
}

/**
 * Waits until nothing in the document has changed for `frames` frames in a row, so work the page starts late on a
 * busy machine (a lazily built menu, an entrance animation) is done before a test watches what its own steps change.
 */
export async function quiet(page: Page, frames = 10): Promise<void> {
  await page.evaluate(() => {
    const probe = window as unknown as { __quiet?: MutationObserver; __quietFrames: number }
    probe.__quiet?.disconnect()
    probe.__quietFrames = 0
    probe.__quiet = new MutationObserver(() => (probe.__quietFrames = 0))
    probe.__quiet.observe(document, { subtree: true, childList: true, characterData: true, attributes: true })
  })
  await page.waitForFunction(
    (frames) => {
      const probe = window as unknown as { __quiet?: MutationObserver; __quietFrames: number }
      probe.__quietFrames += 1
      if (probe.__quietFrames <= frames) return false
      probe.__quiet?.disconnect()
      return true
    },
    frames,
    { polling: 'raf' },
  )
}

/** Waits two frames, so effects and measurements have run. */
export async function settle(page: Page): Promise<void> {
  await page.evaluate(() => new Promise<void>((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))))
}
