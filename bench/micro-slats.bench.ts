// Times the wave background in headless Chromium with software WebGL2, on the production harness build: an element
// of 1440 × 940 at device scale 1 with the profile step's props; 5 s of waves, then 5 s with a scripted pointer. Each
// frame callback is timed together with a 1 × 1 readPixels, which waits for the software GPU. Also: a one-colour
// pass of the same size as a load baseline, frames while idle (paused after the reveal), and device scale 2 without
// a goal. Goals: waves median under 16.7 ms, fluid active under 25 ms, no frames while idle.
// Run: npx vitest bench --run bench/micro-slats.bench.ts (read the lines starting "slats:").
import { bench, describe } from 'vitest'
import { chromium, type Page } from 'playwright-core'
import { median, percentile, serveBuilds } from './browser-pages'

const ROUNDS = 1
const SECONDS = 5

process.env.NODE_ENV = 'production'
const { origin, close } = await serveBuilds({ app: false })
const browser = await chromium.launch({
  executablePath: '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--ignore-gpu-blocklist'],
})
const profile = { preset: 'swell', timeOffset: 7.2, color: '#A855F7', glintColor: '#6B21A8', backgroundColor: '#ffffff' }
const lines: string[] = []

// Times every component frame callback plus a 1 × 1 readPixels on its context.
async function instrument(page: Page) {
  await page.addInitScript(() => {
    const slot = window as unknown as { times: number[]; gl?: WebGL2RenderingContext; frames: number }
    slot.times = []
    slot.frames = 0
    const getContext = HTMLCanvasElement.prototype.getContext
    HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement, kind: string, options?: unknown) {
      const context = (getContext as (this: HTMLCanvasElement, kind: string, options?: unknown) => RenderingContext | null).call(this, kind, options)
      if (kind === 'webgl2' && context) slot.gl = context as WebGL2RenderingContext
      return context
    } as typeof getContext
    const raf = window.requestAnimationFrame.bind(window)
    const pixel = new Uint8Array(4)
    window.requestAnimationFrame = (callback) =>
      raf((time) => {
        slot.frames += 1
        const start = performance.now()
        callback(time)
        slot.gl?.readPixels(0, 0, 1, 1, slot.gl.RGBA, slot.gl.UNSIGNED_BYTE, pixel)
        slot.times.push(performance.now() - start)
      })
  })
}

const take = (page: Page) => page.evaluate(() => (window as unknown as { times: number[] }).times.splice(0))
const summary = (name: string, times: number[]) =>
  `slats: ${name}: ${median(times).toFixed(1)} ms median, ${percentile(times, 90).toFixed(1)} ms p90 over ${times.length} frames`

async function open(props: object, scale: number): Promise<Page> {
  const page = await browser.newPage({ viewport: { width: 1440, height: 940 }, deviceScaleFactor: scale })
  await instrument(page)
  const query = new URLSearchParams({ page: 'micro-slats', props: JSON.stringify(props), width: '1440', height: '940' })
  await page.goto(`${origin}/harness/?${query}`)
  await page.waitForSelector('.micro-slats canvas')
  return page
}

async function round(): Promise<void> {
  for (const scale of [1, 2]) {
    const page = await open(profile, scale)
    await page.waitForTimeout(1000)
    await take(page)
    await page.waitForTimeout(SECONDS * 1000)
    lines.push(summary(`waves at device scale ${scale}`, await take(page)))
    const end = Date.now() + SECONDS * 1000
    for (let i = 0; Date.now() < end; i++) await page.mouse.move(300 + (i * 37) % 900, 300 + Math.sin(i / 5) * 200)
    lines.push(summary(`waves with the cursor fluid at device scale ${scale}`, await take(page)))
    await page.close()
  }

  const idle = await open({ ...profile, paused: true, introDuration: 0.2 }, 1)
  await idle.waitForTimeout(1500)
  const before = await idle.evaluate(() => (window as unknown as { frames: number }).frames)
  await idle.waitForTimeout(2000)
  lines.push(`slats: frames while idle over 2 s: ${(await idle.evaluate(() => (window as unknown as { frames: number }).frames)) - before}`)
  await idle.close()

  // Load baseline: one clear of a 1440 × 940 WebGL2 canvas plus the same readPixels, per frame.
  const base = await browser.newPage({ viewport: { width: 1440, height: 940 } })
  await base.goto(`${origin}/harness/?page=micro-slats&mounted=0`)
  const baseline = await base.evaluate(
    (seconds) =>
      new Promise<number[]>((done) => {
        const canvas = document.createElement('canvas')
        canvas.width = 1440
        canvas.height = 940
        document.body.appendChild(canvas)
        const gl = canvas.getContext('webgl2')!
        const pixel = new Uint8Array(4)
        const times: number[] = []
        const end = performance.now() + seconds * 1000
        const frame = () => {
          const start = performance.now()
          gl.clearColor(Math.random(), 0.5, 0.5, 1)
          gl.clear(gl.COLOR_BUFFER_BIT)
          gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel)
          times.push(performance.now() - start)
          if (performance.now() < end) requestAnimationFrame(frame)
          else done(times)
        }
        requestAnimationFrame(frame)
      }),
    3,
  )
  lines.push(summary('one-colour pass (load baseline)', baseline))
  await base.close()
  process.stdout.write(lines.join('\n') + '\n')
  await browser.close()
  await close()
}

describe('wave background', () => {
  bench('waves, cursor fluid, idle and baseline', round, { iterations: ROUNDS, time: 0, warmupIterations: 0, warmupTime: 0 })
})
