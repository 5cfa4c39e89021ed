// The source files below a folder, for the checks over interface/.
import { readdirSync } from 'node:fs'
import { join } from 'node:path'

/** Every file below `folder` whose name ends in one of `extensions`, declaration files and node_modules left out. */
export function sourceFiles(folder, extensions) {
  const files = []
  for (const entry of readdirSync(folder, { withFileTypes: true })) {
    const path = join(folder, entry.name)
    if (entry.isDirectory()) {
      if (entry.name !== 'node_modules') files.push(...sourceFiles(path, extensions))
    } else if (extensions.some((extension) => entry.name.endsWith(extension)) && !entry.name.endsWith('.d.ts')) {
      files.push(path)
    }
  }
  return files
}
