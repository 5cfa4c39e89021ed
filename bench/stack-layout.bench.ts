// Times stackLayout on a 3650-day project with 1,000 cards in five phases and prints the median.
// Run: npx vitest bench --run bench/stack-layout.bench.ts
// (the lines starting "stackLayout" are the figures to read; vitest's own table follows.)
import { bench } from 'vitest'
import { addDays } from '../interface/model/dates'
import { createPhase, createProject, createTask } from '../interface/model/factories'
import { stackLayout } from '../interface/model/stacks'

const DAYS = 3650
const CARDS = 1000
const PHASES = 5
const ROUNDS = 60

// A fixed seed keeps the generated board the same from run to run.
function random(seed: number) {
  return () => {
    seed = (seed + 0x6d2b79f5) | 0
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed)
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296
  }
}

function generateProject(weekends: boolean) {
  const next = random(7)
  const start = '2025-01-06'
  const project = createProject('Bench', start, addDays(start, DAYS), 'empty')
  Object.assign(project.board, { stackCards: true, weekends })
  project.phases = Array.from({ length: PHASES }, (_, i) => createPhase(`Fase ${i + 1}`))
  for (let i = 0; i < CARDS; i++) {
    // Every fourth card joins the previous card's day and phase, so stacks of two to five form.
    const previous = project.tasks.at(-1)
    const stacked = previous !== undefined && i % 4 !== 0
    const phaseId = stacked ? previous.phaseId : project.phases[Math.floor(next() * PHASES)].id
    const taskStart = stacked ? previous.start : addDays(start, Math.floor(next() * (DAYS - 10)))
    const task = createTask(project, phaseId, taskStart, Math.floor(next() * 600))
    task.deadline = addDays(taskStart, Math.floor(next() * 8))
    task.stackDetached = next() < 0.05
    project.tasks.push(task)
  }
  return project
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b)
  const middle = sorted.length >> 1
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
}

const cases = [
  ['weekends shown, stacks collapsed', generateProject(true), new Set<string>()],
  ['weekends hidden, stacks collapsed', generateProject(false), new Set<string>()],
] as const

for (const [label, project, expanded] of cases) {
  for (let i = 0; i < 10; i++) stackLayout(project, expanded)
  const times: number[] = []
  for (let i = 0; i < ROUNDS; i++) {
    const started = performance.now()
    stackLayout(project, expanded)
    times.push(performance.now() - started)
  }
  console.log(
    `stackLayout ${DAYS} days x ${CARDS} cards (${label}): median ${median(times).toFixed(2)} ms, ` +
      `min ${Math.min(...times).toFixed(2)} ms, max ${Math.max(...times).toFixed(2)} ms over ${ROUNDS} runs`,
  )
}

for (const [label, project, expanded] of cases) {
  bench(`stackLayout (${label})`, () => {
    stackLayout(project, expanded)
  })
}
