import { renderBoardSvg } from '../../../interface/exchange/board-svg'
import { defaultExportOptions } from '../../../interface/exchange/export-options'
import { exportPng } from '../../../interface/exchange/png-export'
import type { Project } from '../../../interface/model/schema'
import { fixtureProject, type BoardSeed } from './board-fixtures'

/*
 * The export drawing and the PNG export on a fixture project, without the store.
 * Query: seed = basic | empty | many (cards = how many, days = the period). `window.exportHarness` holds the project
 * and the export functions; the page shows the drawing of the default options.
 */
const query = new URLSearchParams(location.search)
const days = query.get('days')
const project: Project = fixtureProject((query.get('seed') ?? 'basic') as BoardSeed, Number(query.get('cards') ?? 1000), days ? Number(days) : undefined)

const exportHarness = { project, renderBoardSvg, defaultExportOptions, exportPng }

declare global {
  interface Window {
    exportHarness: typeof exportHarness
  }
}
window.exportHarness = exportHarness

export default function ExportDrawingPage() {
  const { svg } = renderBoardSvg(project, defaultExportOptions(project))
  return <img id="export-drawing" alt="" src={`data:image/svg+xml;charset=utf-8,${encodeURIComponent(svg)}`} style={{ maxWidth: '100%' }} />
}
