// Which part of the soak's round of use leaves the web process bigger: rounds of the soak's own steps, with a full
// collection and the web process's resident memory after each step, on the soak's workspace. Prints figures only.
//   xvfb-run -a -s '-screen 0 1920x1080x24' node --experimental-websocket bench/real-window/memory-steps.mjs <build folder> [rounds]
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { runnerImport } from 'vite'
import { removeAll, sleep } from '../../tests/desktop/support.mjs'
import { startProgram } from './programs.mjs'
import { useRound } from './soak-round.mjs'
import { memory, stats, waitFor } from './steps.mjs'
import { machineLoad, repo } from './report.mjs'

const build = path.resolve(process.argv[2] ?? 'build')
const rounds = Number(process.argv[3] ?? 8)
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-memory-steps-'))
const { module: fixtures } = await runnerImport(path.join(repo, 'bench/real-window/fixtures.ts'))

const app = await startProgram(process.env.VESTRAND_PROGRAM ?? path.join(build, 'vestrand'), path.join(root, 'run'), fixtures.workspaceTexts().soak)
// The web process after a full collection: what the page keeps, not garbage waiting for the collector.
const settled = async () => {
  await app.inspector.send('Heap.gc', {})
  await sleep(2000)
  return memory(app).WebKitWebProces ?? NaN
}
try {
  console.log(`memory per step of the soak's round, ${rounds} rounds (load ${machineLoad()})`)
  await waitFor(app, `!!document.querySelector('.project-open')`)
  await sleep(5000)
  const growth = new Map()
  let last = await settled()
  const start = last
  const projects = Array.from({ length: 20 }, (_, i) => `Projekt ${i + 1}`)
  for (let round = 0; round < rounds; round++) {
    await useRound(app, round, projects, Infinity, async (name) => {
      const now = await settled()
      if (!growth.has(name)) growth.set(name, [])
      growth.get(name).push(now - last)
      last = now
    })
    console.log(`  round ${round + 1}: web process ${last.toFixed(0)} MB (load ${machineLoad()})`)
  }
  // The first two rounds load code and fill caches; the later ones show what keeps growing.
  const mb = (v) => `${v >= 0 ? '+' : ''}${v.toFixed(1)}`.padStart(7)
  console.log(`  ${'step'.padEnd(28)} ${'round 1'.padStart(7)} ${'round 2'.padStart(7)}  later: ${'median'.padStart(7)} ${'sum'.padStart(7)} MB`)
  for (const [name, values] of growth) {
    const later = values.slice(2)
    console.log(`  ${name.padEnd(28)} ${mb(values[0])} ${mb(values[1] ?? NaN)}         ${mb(stats(later).median)} ${mb(later.reduce((a, b) => a + b, 0))}`)
  }
  console.log(`  web process: ${start.toFixed(0)} MB at start, ${last.toFixed(0)} MB after ${rounds} rounds`)
} finally {
  await app.close()
  removeAll(root)
}
process.exit(0)
