import type { Project } from '../model/schema'
import { saveFileAs } from '../state/persistence'
import { safeFileName } from './file-name'
import type { SaveFile } from './png-export'

const csvHeader = ['Title', 'Description', 'Phase', 'Status', 'Priority', 'Start', 'Deadline', 'Completed', 'Tags', 'Estimate', 'Actual time']

// A spreadsheet reads a cell starting with one of these as a formula; the apostrophe keeps it text.
const FORMULA_START = /^[=+@\-\t\r]/

/** The project file's text: the envelope as JSON with 2-space indentation. */
export function projectFileText(project: Project): string {
  return JSON.stringify({ schemaVersion: 1, format: 'vestrand-project', project }, null, 2)
}

function csvField(value: string): string {
  const guarded = FORMULA_START.test(value) ? `'${value}` : value
  return `"${guarded.replaceAll('"', '""')}"`
}

/** The task list as CSV text (without the byte order mark): a header row, then one row per task in the project's order. */
export function buildCsv(project: Project): string {
  const phaseNames = new Map(project.phases.map((phase) => [phase.id, phase.name]))
  const rows = [csvHeader]
  for (const task of project.tasks) {
    rows.push([
      task.title,
      task.description,
      phaseNames.get(task.phaseId) ?? '',
      task.status,
      task.priority,
      task.start,
      task.deadline,
      task.completedAt ?? '',
      task.tags.join(', '),
      String(task.estimate),
      String(task.actual),
    ])
  }
  return rows.map((row) => row.map(csvField).join(';')).join('\r\n')
}

/** Saves the project as "<name>.vestrand-projekt"; false when the save was cancelled. */
export function exportProjectFile(project: Project, save: SaveFile = saveFileAs): Promise<boolean> {
  const bytes = new TextEncoder().encode(projectFileText(project))
  return save(`${safeFileName(project.name)}.vestrand-projekt`, bytes, 'application/json')
}

/** Saves the task list as "<name>.csv", UTF-8 with a byte order mark so spreadsheets read the letters right. */
export function exportCsv(project: Project, save: SaveFile = saveFileAs): Promise<boolean> {
  const bytes = new TextEncoder().encode(`\ufeff${buildCsv(project)}`)
  return save(`${safeFileName(project.name)}.csv`, bytes, 'text/csv;charset=utf-8')
}
