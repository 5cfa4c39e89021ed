// Idle CPU of one animated screen in the real program, per process, for profiling one screen at a time.
//   xvfb-run -a -s "-screen 0 1920x1080x24 -nolisten tcp" node --experimental-websocket --no-warnings \
//     bench/real-window/idle-probe.mjs <build folder> dashboard|wave [seconds] [--rounds N] [--hold <seconds>]
// --hold keeps the screen up after the figures (the process ids are printed) so perf can attach to it.
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { runnerImport } from 'vite'
import { removeAll, sleep } from '../../tests/desktop/support.mjs'
import { startProgram } from './programs.mjs'
import { toNameStep, waitFor } from './steps.mjs'
import { machineLoad, repo } from './report.mjs'

const args = process.argv.slice(2)
const option = (name, fallback) => {
  const at = args.indexOf(name)
  return at < 0 ? fallback : args[at + 1]
}
const build = path.resolve(args[0] ?? 'build')
const screen = args[1] ?? 'dashboard'
const seconds = Number(args[2] ?? 30)
const rounds = Number(option('--rounds', 1))
const hold = Number(option('--hold', 0))
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-idle-probe-'))

const { module: fixtures } = await runnerImport(path.join(repo, 'bench/real-window/fixtures.ts'))
const texts = fixtures.workspaceTexts()
const withAnimations = (text) => {
  const workspace = JSON.parse(text)
  Object.assign(workspace.settings, { animations: true })
  return JSON.stringify(workspace)
}

const app = await startProgram(process.env.VESTRAND_PROGRAM ?? path.join(build, 'vestrand'), path.join(root, 'run'),
  screen === 'wave' ? texts.intro : withAnimations(texts.small))
try {
  if (screen === 'wave') {
    if (!(await toNameStep(app))) throw new Error('the name step did not show')
    // Without a GPU or WebGL 2 the step shows its background colour instead of the wave.
    if (!(await app.evaluate(`!!document.querySelector('.micro-slats canvas')`))) console.log('no wave on the name step')
  } else {
    await waitFor(app, `!!document.querySelector('.project-open')`)
  }
  await sleep(3000)
  console.log(`pids: ${app.processes().map((p) => `${p.name}=${p.pid}`).join(' ')}`)
  for (let round = 0; round < rounds; round++) {
    const before = new Map(app.processes().map((p) => [p.pid, p.cpuMs]))
    const started = Date.now()
    await sleep(seconds * 1000)
    const elapsed = Date.now() - started
    const parts = app.processes().map((p) => [p.name, ((p.cpuMs - (before.get(p.pid) ?? 0)) / elapsed) * 100])
    const total = parts.reduce((sum, [, v]) => sum + v, 0)
    console.log(`${screen} ${seconds}s: ${total.toFixed(1)} % of a core (${parts.filter(([, v]) => v > 0.05).map(([n, v]) => `${n} ${v.toFixed(1)}`).join(', ')}) load ${machineLoad()}`)
  }
  if (hold > 0) await sleep(hold * 1000)
} finally {
  await app.close()
  removeAll(root)
}
process.exit(0)
