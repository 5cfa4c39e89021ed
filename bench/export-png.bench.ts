// Times the export drawing and the PNG export in headless Chromium on the 1,000-card board fixture (a year, ten
// phases): `renderBoardSvg` of the whole board, the whole board at scale 1 as a tile archive (each tile split into
// decoding and drawing the SVG, and PNG encoding), and the area of a 1440 × 900 board view at zoom 0.25 as one image.
// The page's renderer process is found through the browser's process list; its peak resident memory (VmHWM) is reset
// before the tiled export and read after it. Goals: drawing under 50 ms median, tiled export under 90 s with tiles
// under 1.5 s median, the view under 4 s, the renderer's peak raised by under 1 GB.
// Run: npx vitest bench --run bench/export-png.bench.ts (read the lines starting "export-png:").
import { bench, describe } from 'vitest'
import { readFile, writeFile } from 'node:fs/promises'
import { chromium, type Browser, type Page } from 'playwright-core'
import { inRounds, median, serveBuilds } from './browser-pages'

const ROUNDS = 2
const DRAWINGS = 20

// Vitest runs with NODE_ENV "test", which would bundle React's slower development build.
process.env.NODE_ENV = 'production'

const { origin, close: closeServer } = await serveBuilds({ app: false })
const browser: Browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] })

// Resident memory figures of a process, in kB, from /proc.
async function memory(pid: number): Promise<{ rss: number; hwm: number }> {
  const status = await readFile(`/proc/${pid}/status`, 'utf8')
  const field = (name: string) => Number(new RegExp(`^${name}:\\s+(\\d+)`, 'm').exec(status)?.[1] ?? NaN)
  return { rss: field('VmRSS'), hwm: field('VmHWM') }
}

// CPU seconds the process has used on all its threads; the machine may be shared, so wall times alone mislead.
async function cpuSeconds(pid: number): Promise<number> {
  const fields = (await readFile(`/proc/${pid}/stat`, 'utf8')).split(') ')[1].split(' ')
  return (Number(fields[11]) + Number(fields[12])) / 100
}

// The renderer processes the browser reports; with one page open, the largest is that page's.
async function rendererPid(): Promise<number> {
  const session = await browser.newBrowserCDPSession()
  const { processInfo } = (await session.send('SystemInfo.getProcessInfo')) as { processInfo: { type: string; id: number }[] }
  await session.detach()
  const renderers = processInfo.filter((info) => info.type === 'renderer').map((info) => info.id)
  const sizes = await Promise.all(renderers.map(async (pid) => [pid, (await memory(pid).catch(() => ({ rss: 0 }))).rss] as const))
  return sizes.sort((a, b) => b[1] - a[1])[0][0]
}

// Records, per `svgToPng`, the time from the start of decoding to the encoder call, and the encoder's own time.
function instrument(page: Page): Promise<void> {
  return page.evaluate(() => {
    const times = { draw: [] as number[], encode: [] as number[] }
    ;(window as unknown as { pngTimes: typeof times }).pngTimes = times
    let decodeStart = 0
    const decode = HTMLImageElement.prototype.decode
    HTMLImageElement.prototype.decode = function () {
      decodeStart = performance.now()
      return decode.call(this)
    }
    const toDataURL = HTMLCanvasElement.prototype.toDataURL
    HTMLCanvasElement.prototype.toDataURL = function (...args) {
      const encodeStart = performance.now()
      times.draw.push(encodeStart - decodeStart)
      const url = toDataURL.apply(this, args)
      times.encode.push(performance.now() - encodeStart)
      return url
    }
  })
}

const figures = {
  draw: [] as number[],
  drawCpu: [] as number[],
  size: '',
  tiled: [] as number[],
  tiledCpu: [] as number[],
  tiles: 0,
  tileDraw: [] as number[],
  tileEncode: [] as number[],
  archive: 0,
  peak: [] as number[],
  view: [] as number[],
  viewCpu: [] as number[],
  viewSize: '',
}

async function round(): Promise<void> {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } })
  const page = await context.newPage()
  await page.goto(`${origin}/harness/?page=export-drawing&seed=many&cards=1000`)
  await page.waitForFunction(() => document.documentElement.dataset.harness === 'ready')
  await instrument(page)
  const pid = await rendererPid()

  const drawStart = await cpuSeconds(pid)
  const drawn = await page.evaluate((count) => {
    const h = window.exportHarness
    const options = h.defaultExportOptions(h.project)
    const times: number[] = []
    let size = ''
    for (let i = 0; i < count; i++) {
      const start = performance.now()
      const result = h.renderBoardSvg(h.project, options)
      times.push(performance.now() - start)
      size = `${result.width} × ${result.height}, ${(result.svg.length / 1e6).toFixed(2)} MB of text`
    }
    return { times, size }
  }, DRAWINGS)
  figures.draw.push(...drawn.times)
  figures.drawCpu.push(((await cpuSeconds(pid)) - drawStart) * 1000 / DRAWINGS)
  figures.size = drawn.size

  const before = await memory(pid)
  // Resets VmHWM to the current resident size, so the peak read afterwards belongs to this export.
  await writeFile(`/proc/${pid}/clear_refs`, '5').catch(() => undefined)
  const tiledStart = await cpuSeconds(pid)
  const tiled = await page.evaluate(async () => {
    const h = window.exportHarness
    const times = (window as unknown as { pngTimes: { draw: number[]; encode: number[] } }).pngTimes
    times.draw.length = times.encode.length = 0
    let bytes = 0
    const start = performance.now()
    await h.exportPng(h.project, { ...h.defaultExportOptions(h.project), scale: 1 }, async (_name, data) => ((bytes = data.length), true))
    return { ms: performance.now() - start, bytes, draw: [...times.draw], encode: [...times.encode] }
  })
  const after = await memory(pid)
  figures.tiledCpu.push((await cpuSeconds(pid)) - tiledStart)
  figures.tiled.push(tiled.ms)
  figures.tiles = tiled.draw.length
  figures.tileDraw.push(...tiled.draw)
  figures.tileEncode.push(...tiled.encode)
  figures.archive = tiled.bytes
  figures.peak.push((after.hwm - before.rss) / 1024)

  const viewStart = await cpuSeconds(pid)
  const view = await page.evaluate(async () => {
    const h = window.exportHarness
    const options = { ...h.defaultExportOptions(h.project), scale: 1 as const, area: 'viewport' as const }
    options.viewport = { x: 0, y: 0, zoom: 0.25, width: 1440, height: 900 }
    const { width, height } = h.renderBoardSvg(h.project, options)
    const start = performance.now()
    await h.exportPng(h.project, options, async () => true)
    return { ms: performance.now() - start, size: `${width} × ${height}` }
  })
  figures.view.push(view.ms)
  figures.viewCpu.push((await cpuSeconds(pid)) - viewStart)
  figures.viewSize = view.size
  await context.close()
  report()
}

function report(): void {
  const tileTimes = figures.tileDraw.map((draw, i) => draw + (figures.tileEncode[i] ?? 0))
  const lines = [
    `export-png: renderBoardSvg of the whole board (${figures.size}): ${median(figures.draw).toFixed(1)} ms median over ${figures.draw.length} drawings (renderer CPU ${median(figures.drawCpu).toFixed(1)} ms a drawing)`,
    `export-png: whole board at scale 1 as ${figures.tiles} tiles: ${(median(figures.tiled) / 1000).toFixed(1)} s median over ${figures.tiled.length} rounds (renderer CPU ${median(figures.tiledCpu).toFixed(1)} s, ${((median(figures.tiledCpu) / Math.max(1, figures.tiles)) * 1000).toFixed(0)} ms a tile), archive ${(figures.archive / 1e6).toFixed(1)} MB`,
    `export-png: per tile ${median(tileTimes).toFixed(0)} ms median (decode and draw ${median(figures.tileDraw).toFixed(0)} ms, encode ${median(figures.tileEncode).toFixed(0)} ms), slowest ${Math.max(...tileTimes).toFixed(0)} ms`,
    `export-png: board view 1440 × 900 at zoom 0.25 (${figures.viewSize}) as one image: ${(median(figures.view) / 1000).toFixed(2)} s median (renderer CPU ${median(figures.viewCpu).toFixed(2)} s)`,
    `export-png: renderer peak resident memory raised by ${Math.max(...figures.peak).toFixed(0)} MB in the tiled export (largest over rounds)`,
  ]
  process.stdout.write(lines.join('\n') + '\n')
}

async function cleanUp(): Promise<void> {
  await browser.close()
  await closeServer()
}

describe('PNG export of 1,000 cards', () => {
  bench('drawing, tiled archive and one view', inRounds(ROUNDS, round, cleanUp), { iterations: ROUNDS, time: 0, warmupIterations: 0, warmupTime: 0 })
})
