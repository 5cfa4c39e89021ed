// Times store changes on a workspace of 100 projects with 100 cards each: one task edited (the figure to read, goal
// under 10 ms median), the `lastOpened` stamp of opening a project, an undo, and the parts of one change.
// Run: NODE_OPTIONS=--expose-gc npx vitest bench --run bench/store-change.bench.ts
import { bench } from 'vitest'
import { checkWorkspace, parseWorkspace } from '../interface/model/schema'
import { waitForSaves } from '../interface/state/persistence'
import { createAppStore } from '../interface/state/store'
import { seedStore } from '../interface/state/testing/seed'
import { jsonEqual, produce } from '../interface/state/draft'
import { workspaceText } from '../interface/state/workspace-text'
import { loadSchema } from '../interface/model/load-schema'
import { manyWorkspace } from '../tests/harness/pages/board-fixtures'

const PROJECTS = 100
const CARDS = 100
const ROUNDS = 60

// Outside the desktop host the store saves to local storage; a plain map keeps the write itself cheap.
const stored = new Map<string, string>()
Object.assign(globalThis, {
  localStorage: {
    getItem: (key: string) => stored.get(key) ?? null,
    setItem: (key: string, value: string) => void stored.set(key, value),
    removeItem: (key: string) => void stored.delete(key),
  },
})

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b)
  const middle = sorted.length >> 1
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
}

// Between rounds the queued save is written, as it would be while the user pauses between edits.
async function time(rounds: number, run: (round: number) => void): Promise<number[]> {
  const times: number[] = []
  for (let round = 0; round < rounds; round += 1) {
    const started = performance.now()
    run(round)
    times.push(performance.now() - started)
    await waitForSaves().catch(() => undefined)
    // With --expose-gc the garbage of one round is collected before the next, as an idle page would.
    ;(globalThis as { gc?: () => void }).gc?.()
  }
  return times
}

function report(label: string, times: number[]) {
  console.log(
    `${label}: median ${median(times).toFixed(2)} ms, min ${Math.min(...times).toFixed(2)} ms, ` +
      `max ${Math.max(...times).toFixed(2)} ms over ${times.length} runs`,
  )
}

// The app loads the validator before any workspace reaches the store.
await loadSchema()
const workspace = parseWorkspace(manyWorkspace(PROJECTS, CARDS))
console.log(`workspace: ${PROJECTS} projects x ${CARDS} cards, ${JSON.stringify(workspace).length} characters of JSON`)

const store = createAppStore()
const projectIndex = PROJECTS >> 1
const project = workspace.projects[projectIndex]
const taskIndex = CARDS >> 1
const taskId = project.tasks[taskIndex].id
seedStore(store, { workspace, projectId: project.id })
const edit = (round: number) => store.getState().editTask(taskId, { title: `Redigeret ${round}` })

await time(10, edit)
report(`change (edit one task), ${PROJECTS} projects x ${CARDS} cards`, await time(ROUNDS, (round) => edit(round + 10)))
report('undo of that edit', await time(ROUNDS, () => store.getState().undo()))
report('openProject (the lastOpened stamp)', await time(ROUNDS, () => store.getState().openProject(project.id)))

// The parts of one change, each on its own.
const current = store.getState().workspace!
const edited = (round: number) =>
  produce(current, (draft) => {
    draft.projects[projectIndex].tasks[taskIndex].title = `Del ${round}`
  })
report('  copy-on-write edit', await time(ROUNDS, edited))
const next = edited(-1)
report('  equality test', await time(ROUNDS, () => jsonEqual(next, current)))
report('  accept check of the edited project', await time(ROUNDS, (round) => checkWorkspace(edited(round), current)))
workspaceText(current)
report('  JSON text for the save, one project new', await time(ROUNDS, (round) => workspaceText(edited(round)).length))
console.log('For comparison, the whole workspace each time:')
report('  parseWorkspace', await time(ROUNDS, () => parseWorkspace(next)))
report('  accept check with no earlier check to lean on', await time(ROUNDS, () => checkWorkspace(next)))
report('  JSON.stringify', await time(ROUNDS, () => JSON.stringify(next)))
// The texts are linked rather than copied; the write copies them once, after the change has returned.
const encoder = new TextEncoder()
report('  the write\'s copy of the text (encoded once), kept texts', await time(ROUNDS, (round) => encoder.encode(workspaceText(edited(round)))))
report('  the same from JSON.stringify', await time(ROUNDS, (round) => encoder.encode(JSON.stringify(edited(round)))))

let round = 1000
bench('change 100 x 100', () => {
  edit((round += 1))
})
