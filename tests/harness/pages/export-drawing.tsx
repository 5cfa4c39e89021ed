import { renderBoardSvg } from '../../../interface/exchange/board-svg'
import { defaultExportOptions } from '../../../interface/exchange/export-options'
import { exportPdf } from '../../../interface/exchange/pdf-export'
import { exportPng } from '../../../interface/exchange/png-export'
import type { Project } from '../../../interface/model/schema'
import { fixtureProject, type BoardSeed } from './board-fixtures'

/*
 * The export drawing and the PNG export on a fixture project, without the store.
 * Query: seed = basic | empty | many (cards = how many, days = the period). `window.exportHarness` holds the project
 * and the export functions; the page shows only the size of the default drawing.
 */
const query = new URLSearchParams(location.search)
const days = query.get('days')
const project: Project = fixtureProject((query.get('seed') ?? 'basic') as BoardSeed, Number(query.get('cards') ?? 1000), days ? Number(days) : undefined)

const exportHarness = { project, renderBoardSvg, defaultExportOptions, exportPng, exportPdf }

declare global {
  interface Window {
    exportHarness: typeof exportHarness
  }
}
window.exportHarness = exportHarness

export default function ExportDrawingPage() {
  const { width, height } = renderBoardSvg(project, defaultExportOptions(project))
  return <output id="export-drawing">{`${width} × ${height}`}</output>
}
