import type { Project } from '../model/schema'
import { saveFileAs } from '../state/persistence'
import { safeFileName } from './file-name'

export const projectFileExtension = '.vestrand-projekt'

/** The envelope the import reads back: 2-space JSON, no line break at the end. */
export function projectFileText(project: Project): string {
  return JSON.stringify({ schemaVersion: 1, format: 'vestrand-project', project }, null, 2)
}

/** True when the file was written, false when the save dialog was cancelled. */
export function exportProjectFile(project: Project): Promise<boolean> {
  const bytes = new TextEncoder().encode(projectFileText(project))
  return saveFileAs(safeFileName(project.name) + projectFileExtension, bytes, 'application/json')
}
