// Times one recorded store change (one task edited) on a workspace of 100 projects with 100 tasks each.
// Run: NODE_OPTIONS=--expose-gc npx vitest bench --run bench/store-change.bench.ts
// The line starting "change" is the figure to read; the lines after it show where the time goes.
import { bench } from 'vitest'
import { addDays } from '../interface/model/dates'
import { createDefaultSettings, createProject, createTask } from '../interface/model/factories'
import { parseWorkspace, type Project, type Workspace } from '../interface/model/schema'
import { waitForSaves } from '../interface/state/persistence'
import { createAppStore } from '../interface/state/store'
import { jsonEqual, produce } from '../interface/state/draft'

const PROJECTS = 100
const TASKS = 100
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

function generateProject(p: number): Project {
  const start = '2025-01-06'
  const project = createProject(`Projekt ${p + 1}`, start, addDays(start, 2 * TASKS + 10), 'software')
  project.tasks = Array.from({ length: TASKS }, (_, i) => {
    const task = createTask(project, project.phases[i % project.phases.length].id, addDays(start, i * 2), 28 + (i % 3) * 170)
    task.title = `Opgave ${i + 1} med en passende lang titel`
    task.description = 'En beskrivelse af opgaven, som fylder en linje eller to i panelet.'
    task.deadline = addDays(task.start, 3)
    task.status = i % 4 === 0 ? 'completed' : 'progress'
    task.completedAt = i % 4 === 0 ? '2025-02-01T09:00:00.000Z' : null
    task.tags = ['analyse', 'kunde']
    task.checklist = [
      { id: `p${p}-c-${i}-0`, title: 'Første punkt', done: true },
      { id: `p${p}-c-${i}-1`, title: 'Andet punkt', done: false },
    ]
    task.links = ['https://example.org/opgave']
    return task
  })
  project.dependencies = Array.from({ length: TASKS / 2 }, (_, i) => ({
    id: `p${p}-dep-${i}`,
    source: project.tasks[i * 2].id,
    target: project.tasks[i * 2 + 1].id,
    type: i % 3 === 0 ? 'related' : 'depends',
  }))
  return project
}

const workspace: Workspace = {
  schemaVersion: 1,
  projects: Array.from({ length: PROJECTS }, (_, p) => generateProject(p)),
  folders: [],
  settings: { ...createDefaultSettings(), onboarded: true },
}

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

const store = createAppStore()
const project = workspace.projects[PROJECTS >> 1]
store.setState({ workspace, projectId: project.id })
const taskId = project.tasks[TASKS >> 1].id
const edit = (round: number) => store.getState().editTask(taskId, { title: `Redigeret ${round}` })

await time(10, edit)
report(`change (edit one task), ${PROJECTS} projects x ${TASKS} tasks`, await time(ROUNDS, (round) => edit(round + 10)))

// The parts of one change, each on its own.
const current = store.getState().workspace!
const projectIndex = PROJECTS >> 1
const edited = (round: number) =>
  produce(current, (draft) => {
    draft.projects[projectIndex].tasks[TASKS >> 1].title = `Del ${round}`
  })
report('  copy-on-write edit', await time(ROUNDS, edited))
const next = edited(-1)
report('  equality test', await time(ROUNDS, () => jsonEqual(next, current)))
report('  parseWorkspace of the whole workspace', await time(ROUNDS, () => parseWorkspace(next)))
report('  JSON text for the save', await time(ROUNDS, () => JSON.stringify(next)))

let round = 1000
bench('change 100 x 100', () => {
  edit((round += 1))
})
