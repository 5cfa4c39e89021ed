import { contains, type Rect } from '../model/rect'
import type { Project } from '../model/schema'
import { saveFileAs } from '../state/persistence'
import { renderBoardSvg } from './board-svg'
import type { ExportOptions } from './export-options'
import { safeFileName } from './file-name'
import type { SaveFile } from './png-export'

export const marginsTooLargeMessage = 'Margener er for store'
export const tooManyPagesMessage = 'Mere end 300 PDF-sider: vælg mindre område eller Tilpas hele boardet.'

/** Millimetres per drawing px of a page of the board's own size. */
export const mmPerPx = 0.264583
/** The PDF writer's largest page side: 14,400 points. */
export const maxPageSide = 5080
const maxPageScale = 0.22
const minCardWidth = 218
const minCardHeight = 156
const cardRoom = 48
const overlap = 20
const minStep = 24
const maxPages = 300
const charWidth = 0.58
const defaultFontSize = 12

const paperSizes = { a4: [210, 297], a3: [297, 420], a2: [420, 594] } as const

export type PdfPlan =
  | { kind: 'fit'; uw: number; uh: number; s: number }
  | { kind: 'pages'; uw: number; uh: number; CW: number; CH: number; k: number; M: number; T: number; columns: number[]; rows: number[] }

/** The start offsets of the page windows along one axis; the last window ends at the drawing's far edge. */
export function pageWindowStarts(length: number, window: number, card: number): number[] {
  const starts = [0]
  const step = Math.max(minStep, window - card - overlap)
  while (starts[starts.length - 1] + window < length) {
    const last = starts[starts.length - 1]
    const next = Math.min(last + step, Math.max(0, length - window))
    if (next <= last) break
    starts.push(next)
  }
  return starts
}

/** The page in mm as the writer lays it: the paper's size with each side held at 5,080 mm, turned to the orientation. */
export function pdfPageSize(
  options: Pick<ExportOptions, 'paper' | 'orientation' | 'customWidth' | 'customHeight'>,
  width: number,
  height: number,
): [number, number] {
  const paper: readonly number[] =
    options.paper === 'large'
      ? [width * mmPerPx, height * mmPerPx]
      : options.paper === 'custom'
        ? [options.customWidth, options.customHeight]
        : paperSizes[options.paper]
  const [a, b] = paper.map((side) => Math.min(maxPageSide, side))
  return options.orientation === 'landscape' ? [Math.max(a, b), Math.min(a, b)] : [Math.min(a, b), Math.max(a, b)]
}

/** How the drawing goes onto pages of pw × ph mm: one fitted page, or overlapping windows that each hold any card whole. */
export function planPdf(
  pw: number,
  ph: number,
  drawing: { width: number; height: number; cards: readonly Rect[] },
  options: Pick<ExportOptions, 'mode' | 'margin'>,
): PdfPlan {
  const uw = pw - 2 * options.margin
  const uh = ph - 2 * options.margin
  if (!(uw > 0 && uh > 0)) throw new Error(marginsTooLargeMessage)
  if (options.mode === 'fit') return { kind: 'fit', uw, uh, s: Math.min(uw / drawing.width, uh / drawing.height) }
  let CW = minCardWidth
  let CH = minCardHeight
  for (const card of drawing.cards) {
    CW = Math.max(CW, card.width)
    CH = Math.max(CH, card.height)
  }
  const k = Math.min(maxPageScale, uw / (CW + cardRoom), uh / (CH + cardRoom))
  const M = uw / k
  const T = uh / k
  const columns = pageWindowStarts(drawing.width, M, CW)
  const rows = pageWindowStarts(drawing.height, T, CH)
  if (columns.length * rows.length > maxPages) throw new Error(tooManyPagesMessage)
  return { kind: 'pages', uw, uh, CW, CH, k, M, T, columns, rows }
}

const num = (element: Element, name: string) => Number(element.getAttribute(name))

function cardRect(group: Element): Rect {
  const rect = group.querySelector('rect')!
  return { x: num(rect, 'x'), y: num(rect, 'y'), width: num(rect, 'width'), height: num(rect, 'height') }
}

// One page window: cards not wholly inside and root-level texts that would be cut are left out.
function pageView(root: Element, x0: number, y0: number, M: number, T: number): Element {
  const view = root.cloneNode(true) as Element
  view.setAttribute('viewBox', `${x0} ${y0} ${M} ${T}`)
  view.setAttribute('width', String(M))
  view.setAttribute('height', String(T))
  for (const group of view.querySelectorAll('g[opacity]')) {
    const card = cardRect(group)
    if (!contains({ x: x0, y: y0, width: M, height: T }, card)) group.remove()
  }
  for (const text of [...view.children]) {
    if (text.tagName !== 'text') continue
    const x = num(text, 'x')
    const y = num(text, 'y')
    const size = text.hasAttribute('font-size') ? num(text, 'font-size') : defaultFontSize
    const length = (text.textContent ?? '').length
    if (x < x0 || y - size < y0 || x + length * size * charWidth > x0 + M || y > y0 + T) text.remove()
  }
  return view
}

// The writer's standard fonts come in normal and bold only; any other weight would fall back to a serif face.
function pdfFontWeights(root: Element): void {
  for (const element of root.querySelectorAll('[font-weight]')) {
    const weight = element.getAttribute('font-weight')!
    const bold = weight === 'bold' || weight === 'bolder' || Number(weight) >= 600
    element.setAttribute('font-weight', bold ? 'bold' : 'normal')
  }
}

/** Saves the drawing as "<name>.pdf": fitted on one page, or split over pages; false when the save was cancelled. */
export async function exportPdf(project: Project, options: ExportOptions, save: SaveFile = saveFileAs): Promise<boolean> {
  const { jsPDF } = await import('jspdf')
  const { svg2pdf } = await import('svg2pdf.js')
  const drawing = renderBoardSvg(project, options)
  const root = new DOMParser().parseFromString(drawing.svg, 'image/svg+xml').documentElement
  pdfFontWeights(root)
  const format = pdfPageSize(options, drawing.width, drawing.height)
  const [pw, ph] = format
  // Only the faces drawn go into the file, so it names no font it does not use.
  const doc = new jsPDF({ orientation: options.orientation, unit: 'mm', format, putOnlyUsedFonts: true })
  // A reader shows the project's name, not the file's.
  doc.setProperties({ title: project.name })
  doc.viewerPreferences({ DisplayDocTitle: true })
  const cards = [...root.querySelectorAll('g[opacity]')].map(cardRect)
  const plan = planPdf(pw, ph, { width: drawing.width, height: drawing.height, cards }, options)
  const margin = options.margin
  if (plan.kind === 'fit') {
    await svg2pdf(root, doc, { x: margin, y: margin, width: drawing.width * plan.s, height: drawing.height * plan.s })
  } else {
    let first = true
    for (const y0 of plan.rows) {
      for (const x0 of plan.columns) {
        if (!first) doc.addPage(format, options.orientation)
        first = false
        await svg2pdf(pageView(root, x0, y0, plan.M, plan.T), doc, { x: margin, y: margin, width: plan.uw, height: plan.uh })
      }
    }
  }
  const bytes = new Uint8Array(doc.output('arraybuffer'))
  return save(`${safeFileName(project.name)}.pdf`, bytes, 'application/pdf')
}
