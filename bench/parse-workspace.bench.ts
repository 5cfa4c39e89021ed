// Times parseWorkspace on a generated workspace of 100 projects with 100 tasks each and prints the median.
// Run: npx vitest bench --run bench/parse-workspace.bench.ts
// (vitest's own table follows; the line starting "parseWorkspace" is the figure to read.)
import { bench } from 'vitest'
import { parsePaths, parseWorkspace } from '../interface/model/schema'
import { manyWorkspace } from '../tests/harness/pages/board-fixtures'

const PROJECTS = 100
const TASKS = 100
const ROUNDS = 60

// Stored JSON as it is read back: plain records that share nothing.
const workspace = JSON.parse(JSON.stringify(manyWorkspace(PROJECTS, TASKS))) as unknown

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
