import { describe, expect, test } from 'vitest'
import type { Page } from 'playwright-core'
import { launchChromium, openHarness, useBrowser, webglFlags } from './support/browser'
import { pauseClock } from './support/clock'

// The shared page counts frames from its first load on.
const browser = useBrowser({
  extraArgs: webglFlags,
  sharedSetup: async (page) => {
    await countFrames(page)
    counting.add(page)
  },
})
const counting = new WeakSet<Page>()

// Counts the component's animation-frame callbacks; `nativeFrames(n)` waits n frames without being counted.
async function countFrames(page: Page) {
  await page.addInitScript(() => {
    const slot = window as unknown as { frames: number; nativeFrames: (n: number) => Promise<void>; gl?: WebGL2RenderingContext }
    const raf = window.requestAnimationFrame.bind(window)
    slot.frames = 0
    window.requestAnimationFrame = (callback) =>
      raf((time) => {
        slot.frames += 1
        callback(time)
      })
    slot.nativeFrames = (n) => new Promise((done) => {
      const tick = () => (--n <= 0 ? done() : raf(tick))
      raf(tick)
    })
    const getContext = HTMLCanvasElement.prototype.getContext
    HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement, kind: string, options?: unknown) {
      const context = (getContext as (this: HTMLCanvasElement, kind: string, options?: unknown) => RenderingContext | null).call(this, kind, options)
      if (kind === 'webgl2' && context) slot.gl = context as WebGL2RenderingContext
      return context
    } as typeof getContext
  })
}


const frames = (page: Page) => page.evaluate(() => (window as unknown as { frames: number }).frames)
const settle = (page: Page, n = 12) => page.evaluate((count) => (window as unknown as { nativeFrames: (n: number) => Promise<void> }).nativeFrames(count), n)

async function openSlats(page: Page, props: object, query: Record<string, string> = {}) {
  if (!counting.has(page)) await countFrames(page)
  await openHarness(page, 'micro-slats', { query: { props: JSON.stringify(props), ...query } })
}

/** Whether the loop has stopped: no component frame during a dozen native ones. */
async function idle(page: Page): Promise<boolean> {
  await settle(page, 4)
  const before = await frames(page)
  await settle(page)
  return (await frames(page)) === before
}

// Pixels of the box as the page shows them (a WebGL canvas keeps no picture between frames): [r, g, b, a] at fractions of its size.
async function pixelsAt(page: Page, points: [number, number][]) {
  const shot = await page.locator('#slats-box').screenshot()
  return page.evaluate(
    async ({ base64, at }) => {
      const image = new Image()
      image.src = `data:image/png;base64,${base64}`
      await image.decode()
      const canvas = document.createElement('canvas')
      canvas.width = image.width
      canvas.height = image.height
      const context = canvas.getContext('2d')!
      context.drawImage(image, 0, 0)
      return at.map(([x, y]) => [...context.getImageData(Math.floor(x * image.width), Math.floor(y * image.height), 1, 1).data])
    },
    { base64: shot.toString('base64'), at: points },
  )
}

const grid: [number, number][] = Array.from({ length: 48 }, (_, i) => [((i % 8) + 0.5) / 8, (Math.floor(i / 8) + 0.5) / 6])
const canvasBytes = async (page: Page) => (await page.locator('#slats-box').screenshot()).toString('base64')

describe('wave background', { timeout: 180_000 }, () => {
  test('this Chromium gives WebGL2 with a float colour buffer', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'micro-slats', { query: { mounted: '0' } })
    const support = await page.evaluate(() => {
      const gl = document.createElement('canvas').getContext('webgl2')
      return { webgl2: gl !== null, float: gl !== null && (gl.getExtension('EXT_color_buffer_float') !== null || gl.getExtension('EXT_color_buffer_half_float') !== null) }
    })
    expect(support).toEqual({ webgl2: true, float: true })
  })

  test('the canvas holds at most 2 device pixels per CSS pixel and 4.5 million in all', async () => {
    for (const [width, height, buffer] of [
      [640, 400, [1280, 800]],
      [3000, 2000, [2598, 1732]],
    ] as const) {
      const page = await browser.newPage({ deviceScaleFactor: 2 })
      await openSlats(page, { paused: true, intro: false }, { width: String(width), height: String(height) })
      const canvas = page.locator('.micro-slats canvas')
      await canvas.waitFor()
      await page.waitForFunction(() => (window as unknown as { frames: number }).frames > 0)
      expect(await canvas.evaluate((element) => [(element as HTMLCanvasElement).width, (element as HTMLCanvasElement).height, element.clientWidth, element.clientHeight, element.getAttribute('aria-hidden')])).toEqual([
        ...buffer,
        width,
        height,
        'true',
      ])
    }
  })

  test('colorToRgba reads hex, keeps the alpha of rgba and gives black for what it cannot parse', async () => {
    const page = await browser.sharedPage()
    await openHarness(page, 'micro-slats', { query: { mounted: '0' } })
    const read = await page.evaluate(() => {
      const convert = (window as unknown as { colorToRgba: (text: string, fallback: number[]) => number[] }).colorToRgba
      return [convert('#A855F7', [9, 9, 9, 9]), convert('rgba(255, 0, 51, 0.25)', [9, 9, 9, 9]), convert('kein farbe', [9, 9, 9, 9])]
    })
    expect(read[0].map((value) => Math.round(value * 255))).toEqual([168, 85, 247, 255])
    expect(read[1]).toEqual([1, 0, 0.2, 0.25])
    expect(read[2]).toEqual([0, 0, 0, 1])
  })

  test('field pass: nothing lit before the reveal; after it a minimum light and no lean without the fluid', async () => {
    const page = await browser.sharedPage()
    const field = async (uniforms: object) => {
      await openHarness(page, 'micro-slats', { query: { mode: 'field', uniforms: JSON.stringify(uniforms) } })
      return page.evaluate(() => window.readField!())
    }
    const texels = (bytes: number[]) => Array.from({ length: bytes.length / 4 }, (_, i) => bytes.slice(i * 4, i * 4 + 4))
    const before = texels(await field({ uIntro: 0, uFluid: 1 }))
    // Light 0; span a tenth of the slat (or the 0.08 floor of its own level times a tenth).
    for (const [light, span] of before) {
      expect(light).toBe(0)
      expect(span).toBeLessThanOrEqual(Math.ceil(0.1 * 255))
    }
    const after = texels(await field({ uIntro: 1, uFluid: 0, uTime: 3.3 }))
    for (const [light, , , lean] of after) {
      expect(light).toBeGreaterThanOrEqual(Math.floor(0.045 * 255))
      expect(Math.abs(lean - 127.5)).toBeLessThanOrEqual(0.5)
    }
  })

  test('the loop stops when nothing moves and runs while the waves do', async () => {
    const cases: [string, object, boolean][] = [
      ['paused without the reveal', { paused: true, intro: false }, true],
      ['speed 0 after the reveal', { speed: 0, introDuration: 0.2 }, true],
      ['moving waves', {}, false],
    ]
    const page = await browser.sharedPage()
    for (const [name, props, stops] of cases) {
      await openSlats(page, props)
      await page.waitForFunction(() => (window as unknown as { frames: number }).frames > 0)
      // A loop that is to stop may still be finishing its reveal; one that is to run never stops.
      if (stops) await expect.poll(() => idle(page), { message: name, timeout: 10_000 }).toBe(true)
      else expect([name, await idle(page)]).toEqual([name, false])
    }

    const reduced = page
    await reduced.emulateMedia({ reducedMotion: 'reduce' })
    await openSlats(reduced, {})
    await reduced.waitForFunction(() => (window as unknown as { frames: number }).frames > 0)
    // Only the mount's own requests (first size, resize and intersection reports, which may arrive apart) draw;
    // a reveal would take dozens of frames.
    expect(await idle(reduced)).toBe(true)
    expect(await frames(reduced)).toBeLessThanOrEqual(6)
  })

  test('off screen the loop stops and resumes on scrolling back; unmounting leaves no canvas', async () => {
    const page = await browser.sharedPage()
    await openSlats(page, {})
    await page.waitForFunction(() => (window as unknown as { frames: number }).frames > 2)
    await page.evaluate(() => window.scrollTo(0, 2000))
    expect(await idle(page)).toBe(true)
    const stopped = await frames(page)
    await page.evaluate(() => window.scrollTo(0, 0))
    await page.waitForFunction((count) => (window as unknown as { frames: number }).frames > count + 3, stopped)

    await page.evaluate(() => window.setMounted!(false))
    await page.waitForFunction(() => document.querySelector('.micro-slats canvas, .micro-slats') === null)
    expect(await idle(page)).toBe(true)
  })

  test('the reveal under a paused clock: background first, slats once it has run, background throughout a long one', async () => {
    const page = await browser.newPage()
    await pauseClock(page)
    await openSlats(page, { backgroundColor: '#102030', color: '#ff0000', glintColor: '#ff0000', paused: true })
    await page.locator('.micro-slats canvas').waitFor()
    await page.clock.runFor(100)
    const early = await pixelsAt(page, grid)
    expect(early.every(([r, g, b]) => r === 0x10 && g === 0x20 && b === 0x30)).toBe(true)
    await page.clock.runFor(1900)
    const late = await pixelsAt(page, grid)
    expect(late.some(([r, g]) => r > 0x40 && g < 0x20)).toBe(true)

    const slow = await browser.newPage()
    await pauseClock(slow)
    await openSlats(slow, { backgroundColor: '#102030', introDuration: 1000, paused: true })
    await slow.locator('.micro-slats canvas').waitFor()
    await slow.clock.runFor(2000)
    expect((await pixelsAt(slow, grid)).every(([r, g, b]) => r === 0x10 && g === 0x20 && b === 0x30)).toBe(true)
  })

  test('a transparent background shows the page; an unparsable colour draws black slats', async () => {
    const page = await browser.sharedPage()
    await openSlats(page, { backgroundColor: 'transparent', color: 'no colour', glintColor: 'no colour', paused: true, intro: false })
    await page.waitForFunction(() => (window as unknown as { frames: number }).frames > 0)
    await settle(page, 3)
    const shot = await page.locator('#slats-box').screenshot()
    const pixels = await page.evaluate(async (base64) => {
      const image = new Image()
      image.src = `data:image/png;base64,${base64}`
      await image.decode()
      const canvas = document.createElement('canvas')
      canvas.width = image.width
      canvas.height = image.height
      const context = canvas.getContext('2d')!
      context.drawImage(image, 0, 0)
      const data = context.getImageData(0, 0, image.width, image.height).data
      let green = 0
      let dark = 0
      for (let i = 0; i < data.length; i += 4) {
        if (data[i] < 8 && data[i + 1] > 120 && data[i + 2] < 8) green += 1
        if (data[i + 1] < 100 && data[i] < 8 && data[i + 2] < 8) dark += 1
      }
      return { green, dark }
    }, shot.toString('base64'))
    expect(pixels.green).toBeGreaterThan(0)
    expect(pixels.dark).toBeGreaterThan(0)
  })

  test('mouse moves stir the slats unless the background is not interactive; the paused loop stops after the fluid', async () => {
    const draw = async (props: object, stir: boolean) => {
      const page = await browser.newPage()
      await pauseClock(page)
      await openSlats(page, { paused: true, intro: false, backgroundColor: '#000000', ...props })
      await page.locator('.micro-slats canvas').waitFor()
      await page.clock.runFor(100)
      if (stir) for (let i = 0; i <= 10; i++) await page.mouse.move(100 + i * 30, 150 + i * 8)
      await page.clock.runFor(300)
      return { page, picture: await canvasBytes(page) }
    }
    const control = await draw({}, false)
    const stirred = await draw({}, true)
    const inert = await draw({ interactive: false }, true)
    expect(stirred.picture).not.toBe(control.picture)
    expect(inert.picture).toBe(control.picture)

    await stirred.page.clock.runFor(7500)
    const after = await frames(stirred.page)
    await stirred.page.clock.runFor(1000)
    expect(await frames(stirred.page)).toBe(after)
  })

  test('a 3000 × 2 px element draws without a GL error', async () => {
    const page = await browser.sharedPage()
    await openSlats(page, {}, { width: '3000', height: '2' })
    await page.waitForFunction(() => (window as unknown as { frames: number }).frames > 2)
    await page.mouse.move(10, 1)
    await page.mouse.move(40, 1)
    await settle(page, 4)
    expect(await page.evaluate(() => (window as unknown as { gl: WebGL2RenderingContext }).gl.getError())).toBe(0)
  })

  test('fallbacks: no WebGL, WebGL1 only and no float buffers draw what they can without a page error', async () => {
    const errors: string[] = []
    const watch = (page: Page) => page.on('pageerror', (error) => errors.push(error.message))

    const none = await browser.newPage()
    watch(none)
    await none.addInitScript(() => {
      const getContext = HTMLCanvasElement.prototype.getContext
      HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement, kind: string, options?: unknown) {
        if (kind === 'webgl' || kind === 'webgl2') return null
        return (getContext as (this: HTMLCanvasElement, kind: string, options?: unknown) => RenderingContext | null).call(this, kind, options)
      } as typeof getContext
    })
    await openHarness(none, 'micro-slats')
    await none.locator('.micro-slats').waitFor()
    expect(await none.locator('.micro-slats canvas').count()).toBe(0)

    const webgl1 = await launchChromium([...webglFlags, '--disable-webgl2'])
    try {
      const page = await (await webgl1.newContext()).newPage()
      watch(page)
      await page.addInitScript(() => {
        const getContext = HTMLCanvasElement.prototype.getContext
        HTMLCanvasElement.prototype.getContext = function (this: HTMLCanvasElement, kind: string, options?: unknown) {
          const context = (getContext as (this: HTMLCanvasElement, kind: string, options?: unknown) => RenderingContext | null).call(this, kind, options)
          if (kind === 'webgl' && context) (window as unknown as { webgl1: WebGLRenderingContext }).webgl1 = context as WebGLRenderingContext
          return context
        } as typeof getContext
      })
      await openHarness(page, 'micro-slats')
      await page.locator('.micro-slats').waitFor()
      await page.waitForFunction(() => (window as unknown as { webgl1?: WebGLRenderingContext }).webgl1?.isContextLost() === true)
      expect(await page.locator('.micro-slats canvas').count()).toBe(0)
    } finally {
      await webgl1.close()
    }

    const sinkless = async (stir: boolean) => {
      const page = await browser.newPage()
      watch(page)
      await page.addInitScript(() => {
        const getExtension = WebGL2RenderingContext.prototype.getExtension
        WebGL2RenderingContext.prototype.getExtension = function (this: WebGL2RenderingContext, name: string) {
          if (name === 'EXT_color_buffer_float' || name === 'EXT_color_buffer_half_float') return null
          return getExtension.call(this, name)
        } as typeof getExtension
      })
      await pauseClock(page)
      await openSlats(page, { paused: true, intro: false, backgroundColor: '#000000', color: '#ff0000' })
      await page.locator('.micro-slats canvas').waitFor()
      await page.clock.runFor(100)
      if (stir) for (let i = 0; i <= 10; i++) await page.mouse.move(100 + i * 30, 150 + i * 8)
      await page.clock.runFor(300)
      return { page, picture: await canvasBytes(page) }
    }
    const still = await sinkless(false)
    expect((await pixelsAt(still.page, grid)).some(([r]) => r > 0x20)).toBe(true)
    expect((await sinkless(true)).picture).toBe(still.picture)
    expect(errors).toEqual([])
  })
})
