import { parseProjectFile, type Project } from '../model/schema'
import { assertReadable } from '../model/stored-text'

export const maxImportBytes = 50_000_000
const unreadable = 'Filen kunne ikke læses'
const tooLarge = 'Fil større end 50 MB'
const wrongName = 'Vælg en Vestrand-projektfil'
const badJson = 'Filen indeholder ugyldig JSON'
const badFile = 'Ugyldig Vestrand-projektfil'
const PROJECT_FILE_NAME = /\.(vestrand-projekt|tarnvik|json)$/i

/** A file as the import reads it: its name, its size in bytes, and its text, read with progress reports. */
export interface ImportSource {
  name: string
  size: number
  read(onProgress: (loaded: number, total: number) => void): Promise<string>
}

export type ImportLoad = { project: Project } | { error: string }

/** A browser file as an import source, read by a file reader. */
export function fileSource(file: File): ImportSource {
  return {
    name: file.name,
    size: file.size,
    read: (onProgress) =>
      new Promise((done, fail) => {
        const reader = new FileReader()
        reader.onprogress = (event) => {
          if (event.lengthComputable) onProgress(event.loaded, event.total)
        }
        reader.onload = () => done(String(reader.result))
        reader.onerror = () => fail(new Error(unreadable))
        reader.readAsText(file)
      }),
  }
}

/**
 * Reads and checks one project file: its size before its name, then its text as JSON and as a project file.
 * `onProgress` receives the row's progress: 0, up to 70 while reading, 80 once read. Gives the project or the row's error text.
 */
export async function loadImportFile(source: ImportSource | undefined, onProgress: (progress: number) => void): Promise<ImportLoad> {
  let text: string
  try {
    if (!source) throw new Error(unreadable)
    if (source.size > maxImportBytes) throw new Error(tooLarge)
    if (!PROJECT_FILE_NAME.test(source.name)) throw new Error(wrongName)
    onProgress(0)
    text = await source.read((loaded, total) => onProgress(Math.round((loaded / total) * 70)))
  } catch (failure) {
    return { error: String(failure) }
  }
  onProgress(80)
  let value: unknown
  try {
    value = JSON.parse(text)
  } catch {
    return { error: badJson }
  }
  try {
    // A project whose text the host would not store is no project file, however well it is formed.
    assertReadable(value, text)
    return { project: parseProjectFile(value) }
  } catch {
    return { error: badFile }
  }
}
