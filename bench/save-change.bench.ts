// What a save after one edited task costs the page at 100 projects of 100 tasks: serialising the edited workspace,
// finding its change to the last saved text, and the whole save through the desktop storage with a bridge that
// answers at once; then the memory the kept texts take and what holding the last saved one adds.
// Run: NODE_OPTIONS=--expose-gc npx vitest bench --run bench/save-change.bench.ts
import { bench } from 'vitest'
import { parseWorkspace, type Workspace } from '../interface/model/schema'
import { createDesktopStorage } from '../interface/state/storage'
import { savedText, textChange, type SavedText } from '../interface/state/workspace-text'
import { workspaceTexts } from './real-window/fixtures'

const ROUNDS = 200

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b)
  const middle = sorted.length >> 1
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
}

function report(label: string, times: number[]) {
  console.log(`${label}: median ${median(times).toFixed(3)} ms, max ${Math.max(...times).toFixed(3)} ms over ${times.length} runs`)
}

const gc = (globalThis as { gc?: () => void }).gc
const heap = () => {
  gc?.()
  gc?.()
  return process.memoryUsage().heapUsed
}
const megabytes = (bytes: number) => `${(bytes / 1e6).toFixed(2)} MB`

const text = workspaceTexts().large
const workspace = parseWorkspace(JSON.parse(text))
console.log(`workspace: ${workspace.projects.length} projects, ${text.length} characters, ${Buffer.byteLength(text)} bytes`)

const projectIndex = workspace.projects.length >> 1
const taskIndex = workspace.projects[projectIndex].tasks.length >> 1
// An edit as the store makes it: the task, its list and its project are new; everything else is shared.
const edited = (from: Workspace, round: number): Workspace => ({
  ...from,
  projects: from.projects.map((project, p) =>
    p !== projectIndex
      ? project
      : { ...project, tasks: project.tasks.map((task, t) => (t === taskIndex ? { ...task, description: `Beskrivelse ${round} æøå €` } : task)) },
  ),
})

let current = workspace
let held: SavedText = savedText(current)
const serialise: number[] = []
const change: number[] = []
let sizes = { range: 0, text: 0 }
for (let round = 0; round < ROUNDS; round += 1) {
  current = edited(current, round)
  let started = performance.now()
  const saved = savedText(current)
  serialise.push(performance.now() - started)
  started = performance.now()
  const found = textChange(held, saved)
  change.push(performance.now() - started)
  sizes = { range: found.to - found.from, text: Buffer.byteLength(found.text) }
  held = saved
}
report('serialise the edited workspace (kept texts)', serialise)
report('find the change to the last saved text', change)
console.log(`  the change replaces ${sizes.range} bytes with ${sizes.text}`)

// The storage's whole save: the change found and the bridge's arguments made, with a bridge that answers at once.
let sent = 0
const storage = createDesktopStorage({
  desktop: true,
  invoke: async (_command, args) => {
    // The bridge posts a change's arguments as JSON text.
    sent += args?.change ? JSON.stringify(args).length : 0
    return null
  },
})
await storage.save(savedText(current))
const saves: number[] = []
for (let round = 0; round < ROUNDS; round += 1) {
  current = edited(current, round + ROUNDS)
  const saved = savedText(current)
  const started = performance.now()
  await storage.save(saved)
  saves.push(performance.now() - started)
}
report('desktop storage save of that change, bridge arguments as JSON', saves)
console.log(`  ${(sent / ROUNDS).toFixed(0)} characters of arguments per save`)

// Memory: the kept texts of a freshly read workspace, against its one flat text; then what holding the last saved
// tree (without its joined text, as the storage holds it) adds beside the next one after an edit.
const fresh = parseWorkspace(JSON.parse(text))
savedText({})
const bare = heap()
let heldTree: SavedText | null = (() => {
  const saved = savedText(fresh)
  return { ...saved, text: '' }
})()
const withFirst = heap()
let nextTree: SavedText | null = savedText(edited(fresh, -1))
const withBoth = heap()
heldTree = null
const withNext = heap()
console.log(`memory: kept texts of the workspace ${megabytes(withFirst - bare)} (its flat text: ${megabytes(text.length)})`)
console.log(`  after one edit, the held tree beside the next adds ${((withBoth - withNext) / 1e3).toFixed(1)} kB`)
if (!gc) console.log('  (run with NODE_OPTIONS=--expose-gc for steady memory figures)')
nextTree = null

const previous = savedText(edited(fresh, -2))
const latest = savedText(edited(edited(fresh, -2), -3))
bench('find the change for one edited task', () => {
  textChange(previous, latest)
})
void [heldTree, nextTree]
