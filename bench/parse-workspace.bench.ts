// Times parseWorkspace on a generated workspace of 100 projects with 100 tasks each and prints the median.
// Run: npx vitest bench --run bench/parse-workspace.bench.ts
// (vitest's own table follows; the line starting "parseWorkspace" is the figure to read.)
import { bench } from 'vitest'
import { addDays } from '../interface/model/dates'
import { parsePaths, parseWorkspace } from '../interface/model/schema'

const PROJECTS = 100
const TASKS = 100
const PHASES = 5
const ROUNDS = 60

function generateProject(p: number) {
  const start = '2025-01-06'
  const phases = Array.from({ length: PHASES }, (_, i) => ({
    id: `p${p}-phase-${i}`,
    name: `Fase ${i + 1}`,
    description: 'Beskrivelse af fasen',
    color: '#87828e',
    height: 254,
    collapsed: false,
    locked: false,
    start: null,
    end: null,
  }))
  const tasks = Array.from({ length: TASKS }, (_, i) => {
    const completed = i % 4 === 0
    const taskStart = addDays(start, i * 2)
    return {
      id: `p${p}-task-${i}`,
      title: `Opgave ${i + 1} med en passende lang titel`,
      description: 'En beskrivelse af opgaven, som fylder en linje eller to i panelet.',
      phaseId: phases[i % PHASES].id,
      color: 'yellow',
      colorMode: 'phase',
      plannedPlaceholder: null,
      status: completed ? 'completed' : 'progress',
      priority: 'normal',
      start: taskStart,
      deadline: addDays(taskStart, 3),
      y: 28 + (i % 3) * 170,
      xOffset: 0,
      stackDetached: false,
      stackOrder: null,
      width: 218,
      height: 156,
      locked: false,
      tags: ['analyse', 'kunde'],
      estimate: 8,
      actual: 5,
      checklist: [
        { id: `p${p}-c-${i}-0`, title: 'Første punkt', done: true },
        { id: `p${p}-c-${i}-1`, title: 'Andet punkt', done: false },
      ],
      notes: '',
      links: ['https://example.org/opgave'],
      created: '2025-01-06T09:00:00.000Z',
      completedAt: completed ? '2025-02-01T09:00:00.000Z' : null,
    }
  })
  const dependencies = Array.from({ length: TASKS / 2 }, (_, i) => ({
    id: `p${p}-dep-${i}`,
    source: tasks[i * 2].id,
    target: tasks[i * 2 + 1].id,
    type: i % 3 === 0 ? 'related' : 'depends',
  }))
  return {
    id: `project-${p}`,
    name: `Projekt ${p + 1}`,
    description: '',
    start,
    end: addDays(start, 2 * TASKS + 10),
    color: '#87828e',
    favorite: false,
    colorKey: null,
    folderId: null,
    archived: false,
    created: '2025-01-06T09:00:00.000Z',
    lastOpened: '2025-01-06T09:00:00.000Z',
    phases,
    tasks,
    dependencies,
    milestones: [
      { id: `p${p}-m-0`, name: 'Aflevering', date: addDays(start, 30), color: '#87828e', description: '', icon: 'flag', type: 'delivery', locked: false },
    ],
    board: {
      stackCards: false,
      resolution: 'week',
      grid: true,
      snap: true,
      weekends: true,
      weekNumbers: true,
      hideCompleted: false,
      minimap: true,
      presets: [],
    },
  }
}

const workspace = {
  schemaVersion: 1,
  projects: Array.from({ length: PROJECTS }, (_, p) => generateProject(p)),
  folders: [],
  settings: {
    theme: 'system',
    animations: true,
    backupRetention: 20,
    backupDirectory: '',
    firstDay: 'monday',
    workweek: [1, 2, 3, 4, 5],
    dateFormat: 'da-DK',
    pngScale: 2,
    pdfSize: 'a3',
    defaultZoom: 1,
    onboarded: true,
  },
}

function median(values: number[]): number {
  const sorted = [...values].sort((a, b) => a - b)
  const middle = sorted.length >> 1
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
}

// A plain recursive copy of the same document, timed alongside: on a busy machine the ratio says more than the time.
function copy(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(copy)
  if (typeof value !== 'object' || value === null) return value
  const result: Record<string, unknown> = {}
  for (const key of Object.keys(value)) result[key] = copy((value as Record<string, unknown>)[key])
  return result
}

for (let i = 0; i < 10; i += 1) {
  parseWorkspace(workspace)
  copy(workspace)
}
const parseTimes: number[] = []
const copyTimes: number[] = []
for (let i = 0; i < ROUNDS; i += 1) {
  let started = performance.now()
  parseWorkspace(workspace)
  parseTimes.push(performance.now() - started)
  started = performance.now()
  copy(workspace)
  copyTimes.push(performance.now() - started)
}
const parseMedian = median(parseTimes)
const copyMedian = median(copyTimes)
console.log(
  `parseWorkspace ${PROJECTS} projects x ${TASKS} tasks: median ${parseMedian.toFixed(2)} ms ` +
    `(min ${Math.min(...parseTimes).toFixed(2)} ms, ${ROUNDS} runs); ` +
    `plain deep copy of the same document: median ${copyMedian.toFixed(2)} ms; ratio ${(parseMedian / copyMedian).toFixed(2)}`,
)

const zodTimes: number[] = []
for (let i = 0; i < 5; i += 1) parsePaths.zod('workspace', workspace)
for (let i = 0; i < 15; i += 1) {
  const started = performance.now()
  parsePaths.zod('workspace', workspace)
  zodTimes.push(performance.now() - started)
}
console.log(`zod's own parse of the same document, without the fast path: median ${median(zodTimes).toFixed(2)} ms`)

bench('parseWorkspace 100 x 100', () => {
  parseWorkspace(workspace)
})
