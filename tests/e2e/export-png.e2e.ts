import { decode } from 'fast-png'
import { unzipSync } from 'fflate'
import type { Page } from 'playwright-core'
import { afterAll, beforeAll, describe, expect, test } from 'vitest'
import type { ExportOptions } from '../../interface/exchange/export-options'
import { captureDownload } from './app-fixtures'
import { openHarness, useBrowser } from './support/browser'

const browser = useBrowser()
let page: Page

beforeAll(async () => {
  const context = await browser.browser.newContext({ acceptDownloads: true, viewport: { width: 1280, height: 800 } })
  page = await context.newPage()
  await openHarness(page, 'export-drawing')
})

afterAll(async () => {
  await page.context().close()
})

interface Drawing {
  width: number
  height: number
  card: { x: number; y: number; width: number; height: number; fill: string }
}

// The drawing's size and its first card that is not faded, read from the SVG the page renders.
function drawing(patch: Partial<ExportOptions>, title?: string): Promise<Drawing> {
  return page.evaluate(
    ({ patch, title }) => {
      const h = window.exportHarness
      const project = title ? { ...h.project, tasks: h.project.tasks.map((task, i) => (i === 1 ? { ...task, title } : task)) } : h.project
      const { svg, width, height } = h.renderBoardSvg(project, { ...h.defaultExportOptions(project), ...patch })
      const rect = new DOMParser().parseFromString(svg, 'image/svg+xml').querySelector('g[opacity="1"] > rect')!
      const num = (name: string) => Number(rect.getAttribute(name))
      return { width, height, card: { x: num('x'), y: num('y'), width: num('width'), height: num('height'), fill: rect.getAttribute('fill')! } }
    },
    { patch, title },
  )
}

function exportPng(patch: Partial<ExportOptions>, name: string, title?: string) {
  return captureDownload(page, () =>
    page.evaluate(
      ({ patch, name, title }) => {
        const h = window.exportHarness
        const tasks = title ? h.project.tasks.map((task, i) => (i === 1 ? { ...task, title } : task)) : h.project.tasks
        const project = { ...h.project, name, tasks }
        return h.exportPng(project, { ...h.defaultExportOptions(project), ...patch })
      },
      { patch, name, title },
    ),
  )
}

function ihdr(bytes: Uint8Array): [number, number] {
  const view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength)
  expect([...bytes.subarray(12, 16)].map((b) => String.fromCharCode(b)).join('')).toBe('IHDR')
  return [view.getUint32(16), view.getUint32(20)]
}

function pixel(png: ReturnType<typeof decode>, x: number, y: number): number[] {
  const at = (Math.floor(y) * png.width + Math.floor(x)) * png.channels
  const values = [...png.data.subarray(at, at + png.channels)].map(Number)
  return png.channels === 4 ? values : [...values, 255]
}

const rgb = (hex: string, alpha = 255) => [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16)).concat(alpha)

function expectNear(actual: number[], expected: number[]) {
  expect(actual.every((value, i) => Math.abs(value - expected[i]) <= 2), `${actual} ≈ ${expected}`).toBe(true)
}

describe('PNG export', () => {
  test.each<[string, Partial<ExportOptions>, string, number[]]>([
    ['light at scale 2', { scale: 2 }, '#f4f4f7', rgb('#fafafa')],
    ['dark', { scale: 1, theme: 'dark' }, '#171717', rgb('#0c0c0d')],
    ['transparent', { scale: 1, transparent: true }, '#f4f4f7', [0, 0, 0, 0]],
  ])('one image, %s', async (_, patch, band, free) => {
    const shape = await drawing(patch)
    const { name, bytes } = await exportPng(patch, 'Plan: Q1/Q2')
    expect(name).toBe('Plan- Q1-Q2.png')
    const scale = patch.scale ?? 2
    expect(ihdr(bytes)).toEqual([shape.width * scale, shape.height * scale])
    const png = decode(bytes)
    expectNear(pixel(png, 150 * scale, 60 * scale), rgb(band))
    const strip = pixel(png, 400 * scale, (shape.height - 10) * scale)
    if (patch.transparent) expect(strip[3]).toBe(0)
    else expectNear(strip, free)
    const { card } = shape
    expectNear(pixel(png, (card.x + card.width - 20) * scale, (card.y + 30) * scale), rgb(card.fill))
  })

  test('a large drawing becomes an archive of tiles with its layout and read-me, all stored', async () => {
    const shape = await drawing({ scale: 4 })
    const { name, bytes } = await exportPng({ scale: 4 }, 'Harness-projekt')
    expect(name).toBe('Harness-projekt-PNG-felter.zip')
    const methods: Record<string, number> = {}
    const entries = unzipSync(bytes, {
      filter: (file) => {
        methods[file.name] = file.compression
        return true
      },
    })
    const [columns, rows] = [Math.ceil(shape.width / 1024), Math.ceil(shape.height / 1024)]
    const tiles = Array.from({ length: rows * columns }, (_, i) => {
      const [r, c] = [Math.floor(i / columns), i % columns]
      return {
        file: `board-r${r + 1}-c${c + 1}.png`,
        x: c * 4096,
        y: r * 4096,
        width: Math.min(1024, shape.width - c * 1024) * 4,
        height: Math.min(1024, shape.height - r * 1024) * 4,
      }
    })
    expect(tiles.length).toBeGreaterThan(1)
    expect(Object.keys(entries)).toEqual([...tiles.map((tile) => tile.file), 'layout.json', 'README.txt'])
    expect(Object.values(methods).every((method) => method === 0)).toBe(true)
    const layout = JSON.stringify({ width: shape.width * 4, height: shape.height * 4, scale: 4, tiles }, null, 2)
    expect(Buffer.from(entries['layout.json']).toString('utf8')).toBe(layout)
    expect(Buffer.from(entries['README.txt']).toString('utf8')).toBe(
      'Hele boardet er eksporteret i PNG-felter. layout.json angiver hvert felts pixelplacering i det samlede billede. Ingen opgaver er udeladt.\n',
    )
    // Each tile has its entry's size; together they cover the picture once.
    let area = 0
    for (const tile of tiles) {
      expect(ihdr(entries[tile.file])).toEqual([tile.width, tile.height])
      area += tile.width * tile.height
    }
    expect(area).toBe(shape.width * 4 * shape.height * 4)
    // A tile is a view of the whole drawing: the card shows in the tile that holds it, at its place there.
    const [cx, cy] = [(shape.card.x + shape.card.width - 20) * 4, (shape.card.y + 30) * 4]
    const holder = tiles.find((tile) => cx >= tile.x && cx < tile.x + tile.width && cy >= tile.y && cy < tile.y + tile.height)!
    expectNear(pixel(decode(entries[holder.file]), cx - holder.x, cy - holder.y), rgb(shape.card.fill))
  })

  test('a title holding a control character still exports', async () => {
    const shape = await drawing({ scale: 1 }, 'Skitse\u0001 og plan')
    const { name, bytes } = await exportPng({ scale: 1 }, 'Plan', 'Skitse\u0001 og plan')
    expect(name).toBe('Plan.png')
    expect(ihdr(bytes)).toEqual([shape.width, shape.height])
  })

  test('a cancelled save returns false and downloads nothing', async () => {
    const downloads: string[] = []
    const listener = (download: { suggestedFilename(): string }) => downloads.push(download.suggestedFilename())
    page.on('download', listener)
    const result = await page.evaluate(() => {
      const h = window.exportHarness
      return h.exportPng(h.project, { ...h.defaultExportOptions(h.project), scale: 1 }, async () => false)
    })
    page.off('download', listener)
    expect(result).toBe(false)
    expect(downloads).toEqual([])
  })
})
