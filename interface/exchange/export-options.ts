import type { ResolvedTheme } from '../model/colors'
import type { DateString } from '../model/dates'
import type { PngScale, Project, TaskPalette } from '../model/schema'

export type ExportArea = 'entire' | 'viewport' | 'phases' | 'tasks' | 'dates'
export type ExportPaper = 'a4' | 'a3' | 'a2' | 'large' | 'custom'
export type PageOrientation = 'landscape' | 'portrait'
export type PdfPageMode = 'fit' | 'pages'

/** The board's visible region as the board reports it: pan offset and canvas size in screen px. */
export interface ExportViewport {
  x: number
  y: number
  zoom: number
  width: number
  height: number
}

export interface ExportOptions {
  theme: ResolvedTheme
  palette: TaskPalette
  area: ExportArea
  phaseIds: string[]
  taskIds: string[]
  from: DateString
  to: DateString
  scale: PngScale
  grid: boolean
  dependencies: boolean
  completed: boolean
  headings: boolean
  timeline: boolean
  transparent: boolean
  paper: ExportPaper
  orientation: PageOrientation
  mode: PdfPageMode
  margin: number
  customWidth: number
  customHeight: number
  viewport?: ExportViewport
}

export function defaultExportOptions(project: Project, palette: TaskPalette = 'balanced'): ExportOptions {
  return {
    theme: 'light',
    palette,
    area: 'entire',
    phaseIds: project.phases.map((phase) => phase.id),
    taskIds: [],
    from: project.start,
    to: project.end,
    scale: 2,
    grid: false,
    dependencies: true,
    completed: true,
    headings: true,
    timeline: true,
    transparent: false,
    paper: 'a3',
    orientation: 'landscape',
    mode: 'fit',
    margin: 12,
    customWidth: 420,
    customHeight: 297,
  }
}
