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
 *     const page = await browser.newPage()        // fresh context per page, closed after the test
 *     await openHarness(page, 'buttons', { theme: 'dark', motion: 'off' })
 *     expect(await page.locator('[data-slot=button]').count()).toBe(3)
 *   })
 *
 * `openApp(page)` loads the shipped interface from dist/ instead.
 * Run: `npx vitest run -c vitest.e2e.config.ts [tests/e2e/<file>]`.
 */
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
}

export interface TestBrowser {
  /** The shared browser of this file; available inside tests and hooks. */
  readonly browser: Browser
  /** A page in a fresh context (own storage); closed after the current test. */
  newPage(options?: BrowserContextOptions): Promise<Page>
}

export function launchChromium(extraArgs: string[] = []): Promise<Browser> {
  return chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: [...chromiumFlags, ...extraArgs] })
}

/** Registers hooks that launch one Chromium for the calling test file. */
export function useBrowser(options: BrowserOptions = {}): TestBrowser {
  let browser: Browser | undefined
  let open: BrowserContext[] = []
  beforeAll(async () => {
    browser = await launchChromium(options.extraArgs)
  })
  afterEach(async () => {
    const closing = open
    open = []
    await Promise.all(closing.map((context) => context.close()))
  })
  afterAll(async () => {
    await browser?.close()
  })
  return {
    get browser() {
      if (!browser) throw new Error('the browser is only available inside tests and hooks')
      return browser
    },
    async newPage(contextOptions) {
      if (!browser) throw new Error('the browser is only available inside tests and hooks')
      const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, ...options.context, ...contextOptions })
      open.push(context)
      return context.newPage()
    },
  }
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
