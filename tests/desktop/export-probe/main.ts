// Runs the interface's four file writers over the desktop bridge, one native save dialog each, plus
// one save the test cancels, and two large pictures between the first two dialogs; then stores what it
// computed and saw as one extra key of a saved workspace and closes the window. The desktop test answers
// the dialogs and reads the files, the row and the web process's memory.
import { createDefaultWorkspace, createSampleProject } from '../../../interface/model/factories'
import type { Project, Workspace } from '../../../interface/model/schema'
import { renderBoardSvg } from '../../../interface/exchange/board-svg'
import { buildCsv, exportCsv, exportProjectFile, projectFileText } from '../../../interface/exchange/data-export'
import { defaultExportOptions, type ExportOptions } from '../../../interface/exchange/export-options'
import { exportPdf, pdfPageSize, planPdf } from '../../../interface/exchange/pdf-export'
import { exportPng } from '../../../interface/exchange/png-export'
import { isDesktop, saveWorkspace, waitForSaves } from '../../../interface/state/persistence'
import { platform } from '../../../interface/state/platform'

type Outcome<T> = { ok: true; value: T; ms: number } | { ok: false; error: string; ms: number }

async function outcome<T>(step: () => Promise<T>): Promise<Outcome<T>> {
  const started = performance.now()
  const ms = () => Math.round(performance.now() - started)
  try {
    const value = await step()
    return { ok: true, value, ms: ms() }
  } catch (error) {
    return { ok: false, error: error instanceof Error ? `${error.name}: ${error.message}\n${error.stack ?? ''}` : String(error), ms: ms() }
  }
}

const report: Record<string, unknown> = { desktop: isDesktop }
// The writers run under the page's policy: any refusal is recorded for the test.
const violations: unknown[] = []
document.addEventListener('securitypolicyviolation', (event) => {
  violations.push({ directive: event.violatedDirective, blocked: event.blockedURI, sample: event.sample })
})

// The policy the writers ran under forbids eval.
function evalRefused(): boolean {
  try {
    return (0, eval)('false') as boolean
  } catch (error) {
    return error instanceof EvalError
  }
}

// Non-ASCII letters, a colon and straight quotes the file name replaces, and a character outside the BMP.
function fixture(): Project {
  const project = createSampleProject()
  project.name = 'Prøve: eksport "æøå" · 🚀'
  project.tasks[0].title = '=SUM(A1) "citat"'
  project.tasks[0].description = 'Linje et\r\nLinje to\t; semikolon'
  project.tasks[1].tags = ['-minus', 'æøå']
  return project
}

const num = (element: Element, name: string) => Number(element.getAttribute(name))

// What the test samples in the image: inside the first open card, and the empty strip along the bottom.
function pngExpectations(project: Project, options: ExportOptions) {
  const drawing = renderBoardSvg(project, options)
  const root = new DOMParser().parseFromString(drawing.svg, 'image/svg+xml').documentElement
  const card = root.querySelector('g[opacity="1"] > rect')!
  const s = options.scale
  const at = (x: number, y: number, color: string | null) => ({ x: Math.round(x * s), y: Math.round(y * s), color })
  return {
    width: drawing.width * s,
    height: drawing.height * s,
    samples: [
      at(num(card, 'x') + num(card, 'width') - 20, num(card, 'y') + 10, card.getAttribute('fill')),
      at(drawing.width - 3, drawing.height - 3, '#fafafa'),
    ],
  }
}

function pdfExpectations(project: Project, options: ExportOptions) {
  const drawing = renderBoardSvg(project, options)
  const root = new DOMParser().parseFromString(drawing.svg, 'image/svg+xml').documentElement
  const cards = [...root.querySelectorAll('g[opacity] > rect:first-child')].map((rect) => ({
    x: num(rect, 'x'),
    y: num(rect, 'y'),
    width: num(rect, 'width'),
    height: num(rect, 'height'),
  }))
  const [pw, ph] = pdfPageSize(options, drawing.width, drawing.height)
  const plan = planPdf(pw, ph, { width: drawing.width, height: drawing.height, cards }, options)
  return { pageMm: [pw, ph], pages: plan.kind === 'fit' ? 1 : plan.columns.length * plan.rows.length }
}

// The whole project at twice the size, about 26 million pixels, rendered twice with the bytes dropped: the test reads
// what the web process keeps of the two between the first two dialogs.
async function largePictures(project: Project) {
  const options: ExportOptions = { ...defaultExportOptions(project), scale: 2 }
  const { width, height } = renderBoardSvg(project, options)
  const drop = async () => true
  for (let i = 0; i < 2; i++) await exportPng(project, options, drop)
  return { width: width * options.scale, height: height * options.scale }
}

async function run() {
  const project = fixture()
  const cancelled = { ...fixture(), name: 'Annulleret' }
  // The first phase only, at twice the size: a picture of a few million pixels keeps the run short.
  const pngOptions: ExportOptions = { ...defaultExportOptions(project), scale: 2, area: 'phases', phaseIds: [project.phases[0].id] }
  const pdfOptions: ExportOptions = { ...defaultExportOptions(project), paper: 'a4', orientation: 'landscape', mode: 'pages' }
  report.projectFileText = projectFileText(project)
  report.csvText = `\ufeff${buildCsv(project)}`
  report.png = pngExpectations(project, pngOptions)
  report.pdf = pdfExpectations(project, pdfOptions)
  // One after another, in the order the test answers the dialogs; the second is cancelled.
  const projectFile = await outcome(() => exportProjectFile(project))
  report.largePictures = await outcome(() => largePictures(project))
  report.calls = {
    projectFile,
    cancelled: await outcome(() => exportCsv(cancelled)),
    csv: await outcome(() => exportCsv(project)),
    png: await outcome(() => exportPng(project, pngOptions)),
    pdf: await outcome(() => exportPdf(project, pdfOptions)),
  }
  report.violations = [...violations]
  report.evalRefused = evalRefused()
}

async function main() {
  try {
    await run()
  } catch (error) {
    report.error = error instanceof Error ? `${error.name}: ${error.message}\n${error.stack ?? ''}` : String(error)
  }
  document.getElementById('root')!.textContent = JSON.stringify(report, null, 2)
  await saveWorkspace({ ...createDefaultWorkspace(), exportProbe: report } as Workspace)
  await waitForSaves()
  await platform.destroyWindow()
}

void main()
