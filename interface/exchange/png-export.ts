import type { Project } from '../model/schema'
import { saveFileAs } from '../state/persistence'
import { renderBoardSvg } from './board-svg'
import type { ExportOptions } from './export-options'
import { safeFileName } from './file-name'

export type SaveFile = (fileName: string, bytes: Uint8Array, mimeType: string) => Promise<boolean>

export const maxImagePixels = 64_000_000
export const maxImageSide = 16_384
export const tileImageSide = 4096
export const maxTiles = 300

export const tooManyTilesMessage = 'Mere end 300 billedfelter: vælg et mindre område eller lavere opløsning.'
export const noCanvasMessage = 'PNG-rendering utilgængelig'
export const encodeFailedMessage = 'PNG-rendering fejlede'
export const tilesReadme =
  'Hele boardet er eksporteret i PNG-felter. layout.json angiver hvert felts pixelplacering i det samlede billede. Ingen opgaver er udeladt.\n'

/** Where one tile belongs in the whole picture, in image px. */
export interface TileEntry {
  file: string
  x: number
  y: number
  width: number
  height: number
}

export interface TileLayout {
  width: number
  height: number
  scale: number
  tiles: TileEntry[]
}

/** One tile: its entry, and the part of the drawing it shows, in drawing px. */
export interface PlannedTile {
  entry: TileEntry
  x0: number
  y0: number
  tw: number
  th: number
}

export type TilePlan = { kind: 'single' } | { kind: 'tiles'; layout: TileLayout; tiles: PlannedTile[] }

/** One image when the drawing fits the raster limits, else tiles of 4096 image px in row order; more than 300 tiles is refused. */
export function planTiles(width: number, height: number, scale: number): TilePlan {
  if (width * height * scale * scale <= maxImagePixels && Math.max(width, height) * scale <= maxImageSide) return { kind: 'single' }
  const side = tileImageSide / scale
  const columns = Math.ceil(width / side)
  const rows = Math.ceil(height / side)
  if (columns * rows > maxTiles) throw new Error(tooManyTilesMessage)
  const tiles: PlannedTile[] = []
  for (let r = 0; r < rows; r++) {
    for (let c = 0; c < columns; c++) {
      const x0 = c * side
      const y0 = r * side
      const tw = Math.min(side, width - x0)
      const th = Math.min(side, height - y0)
      const entry = { file: `board-r${r + 1}-c${c + 1}.png`, x: x0 * scale, y: y0 * scale, width: tw * scale, height: th * scale }
      tiles.push({ entry, x0, y0, tw, th })
    }
  }
  return { kind: 'tiles', layout: { width: width * scale, height: height * scale, scale, tiles: tiles.map((tile) => tile.entry) }, tiles }
}

/**
 * The SVG as an image address. A data address is read in the page; a blob address is served by WebKit's network
 * process, which kept about a megabyte of every export's drawing for good.
 */
export const svgDataUrl = (svg: string) => `data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`

const pngDataPrefix = 'data:image/png;base64,'

/**
 * The canvas as PNG bytes, read from a data address: a blob's bytes go through WebKit's network process, which kept
 * about a megabyte more after every export. A canvas the browser cannot encode gives an empty address.
 */
function canvasPng(canvas: HTMLCanvasElement): Uint8Array {
  const url = canvas.toDataURL('image/png')
  if (!url.startsWith(pngDataPrefix)) throw new Error(encodeFailedMessage)
  const text = atob(url.slice(pngDataPrefix.length))
  const bytes = new Uint8Array(text.length)
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i)
  return bytes
}

/** The SVG drawn at width × height and scaled by `scale`, as PNG bytes. */
export async function svgToPng(svg: string, width: number, height: number, scale: number): Promise<Uint8Array> {
  const url = svgDataUrl(svg)
  const image = new Image()
  try {
    image.src = url
    await image.decode()
    const canvas = document.createElement('canvas')
    canvas.width = Math.ceil(width * scale)
    canvas.height = Math.ceil(height * scale)
    try {
      // Its pixels go to the PNG encoder: a GPU canvas read them back and kept a surface of the picture's size in the
      // GPU cache after every export (150-300 MB in WebKit on software GL).
      const context = canvas.getContext('2d', { willReadFrequently: true })
      if (!context) throw new Error(noCanvasMessage)
      context.scale(scale, scale)
      context.drawImage(image, 0, 0, width, height)
      return canvasPng(canvas)
    } finally {
      // A zero-sized canvas gives its pixel memory back at once instead of at the next collection.
      canvas.width = 0
      canvas.height = 0
    }
  } finally {
    // The decoded drawing holds a whole SVG document; dropping the source frees it before the next tile instead of at collection.
    image.removeAttribute('src')
  }
}

const num = (element: Element, name: string) => Number(element.getAttribute(name))

/**
 * Removes the card groups that cannot reach the tile, so that each tile decodes a small document: same pixels, a
 * fraction of the time and memory. A text may run past its card to the right; it is allowed 2 em per character.
 */
function dropCardsOutside(view: Element, tile: PlannedTile): void {
  const [left, top, right, bottom] = [tile.x0 - 2, tile.y0 - 2, tile.x0 + tile.tw + 2, tile.y0 + tile.th + 2]
  for (const group of view.querySelectorAll('g[opacity]')) {
    const card = group.firstElementChild!
    const x = num(card, 'x')
    const y = num(card, 'y')
    let reach = x + num(card, 'width')
    for (const text of group.getElementsByTagName('text')) reach = Math.max(reach, num(text, 'x') + (text.textContent ?? '').length * num(text, 'font-size') * 2)
    if (x > right || reach < left || y > bottom || y + num(card, 'height') < top) group.remove()
  }
}

/** Saves the drawing as one "<name>.png", or as tiles in "<name>-PNG-felter.zip"; false when the save was cancelled. */
export async function exportPng(project: Project, options: ExportOptions, save: SaveFile = saveFileAs): Promise<boolean> {
  const { svg, width, height } = renderBoardSvg(project, options)
  const scale = options.scale
  const plan = planTiles(width, height, scale)
  const name = safeFileName(project.name)
  if (plan.kind === 'single') return save(`${name}.png`, await svgToPng(svg, width, height, scale), 'image/png')

  const { zipSync, strToU8 } = await import('fflate')
  const root = new DOMParser().parseFromString(svg, 'image/svg+xml').documentElement
  const serializer = new XMLSerializer()
  const entries: Record<string, Uint8Array> = {}
  // One tile at a time, so that only one tile canvas ever exists.
  for (const tile of plan.tiles) {
    const view = root.cloneNode(true) as Element
    view.setAttribute('viewBox', `${tile.x0} ${tile.y0} ${tile.tw} ${tile.th}`)
    view.setAttribute('width', String(tile.tw))
    view.setAttribute('height', String(tile.th))
    dropCardsOutside(view, tile)
    entries[tile.entry.file] = await svgToPng(serializer.serializeToString(view), tile.tw, tile.th, scale)
  }
  entries['layout.json'] = strToU8(JSON.stringify(plan.layout, null, 2))
  entries['README.txt'] = strToU8(tilesReadme)
  const archive = zipSync(entries, { level: 0, mtime: new Date() })
  return save(`${name}-PNG-felter.zip`, archive, 'application/zip')
}
