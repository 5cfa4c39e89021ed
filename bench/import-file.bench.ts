// Times one project import without a browser: reading and checking a project file of 10,000 tasks with
// `loadImportFile`, then the store's `importProjects` that adds it to a workspace of 100 projects with 100 cards each.
// Goal: under 500 ms together. Run: npx vitest bench --run bench/import-file.bench.ts (read the lines starting "import:").
import { bench } from 'vitest'
import { projectFileText } from '../interface/exchange/data-export'
import { loadImportFile } from '../interface/exchange/import-file'
import { parseWorkspace } from '../interface/model/schema'
import { waitForSaves } from '../interface/state/persistence'
import { createAppStore } from '../interface/state/store'
import { seedStore } from '../interface/state/testing/seed'
import { manyProject, manyWorkspace } from '../tests/harness/pages/board-fixtures'
import { loadSchema } from '../interface/model/load-schema'
import { median } from './browser-pages'

const ROUNDS = 10

// Outside the desktop host the store saves to local storage; a plain map keeps the write itself cheap.
const stored = new Map<string, string>()
Object.assign(globalThis, {
  localStorage: {
    getItem: (key: string) => stored.get(key) ?? null,
    setItem: (key: string, value: string) => void stored.set(key, value),
    removeItem: (key: string) => void stored.delete(key),
  },
})

// The app loads the validator before any workspace reaches the store.
await loadSchema()
const text = projectFileText(manyProject(10_000))
const base = parseWorkspace(manyWorkspace(100, 100))
const times = { load: [] as number[], change: [] as number[] }

async function round(): Promise<void> {
  const store = createAppStore()
  // Checked once, as loading the workspace does in the app; the import's change then checks what it adds.
  seedStore(store, { workspace: parseWorkspace(structuredClone(base)) })
  const started = performance.now()
  const loaded = await loadImportFile({ name: 'stort.vestrand-projekt', size: text.length, read: async () => text }, () => undefined)
  const read = performance.now()
  if (!('project' in loaded)) throw new Error(loaded.error)
  // The dialog hands the store a copy of each parsed project.
  const copies = [structuredClone(loaded.project)]
  store.getState().importProjects(copies, null)
  const changed = performance.now()
  times.load.push(read - started)
  times.change.push(changed - read)
  await waitForSaves()
  if (store.getState().workspace!.projects.length !== 101) throw new Error('the import was not applied')
}

for (let i = 0; i < ROUNDS; i++) await round()
const total = times.load.map((load, i) => load + times.change[i])
console.log(
  `import: a ${(text.length / 1e6).toFixed(1)} MB project file of 10,000 tasks into 100 x 100 tasks: ${median(total).toFixed(0)} ms median ` +
    `(reading and checking ${median(times.load).toFixed(0)} ms, the change ${median(times.change).toFixed(0)} ms) over ${ROUNDS} rounds`,
)

bench('import of 10,000 tasks', round, { iterations: 3, time: 0, warmupIterations: 0, warmupTime: 0 })
