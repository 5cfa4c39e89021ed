// The intro's name step in the real program. The page learns from the host whether the window is drawn without a GPU;
// there the step shows its background colour instead of the wave, whose canvas made the whole window composite on
// the CPU for each of its frames and for every caret blink (two cores busy, each key waiting for its frame). With a
// GPU the wave is drawn.
//   node --experimental-websocket intro_name_step_e2e.mjs <real program>
// Runs under xvfb-run (registered by real_interface.cmake); the program must embed a current dist/.
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { runnerImport } from 'vite'
import { startProgram } from '../../bench/real-window/programs.mjs'
import { toNameStep, waitFor } from '../../bench/real-window/steps.mjs'
import { check, finish, hasGpuRenderNode, removeAll, sleep } from './support.mjs'

const [program] = process.argv.slice(2)
if (!program) {
  console.error('usage: node --experimental-websocket intro_name_step_e2e.mjs <real program>')
  process.exit(2)
}
const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..')
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-name-step-'))

const { module: fixtures } = await runnerImport(path.join(repo, 'bench/real-window/fixtures.ts'))
const app = await startProgram(program, path.join(root, 'run'), fixtures.workspaceTexts().intro)
try {
  const software = !hasGpuRenderNode()
  const told = await app.evaluate('globalThis.__VESTRAND__.start.softwareRendering')
  check(told === software, `the page is told the window is drawn ${software ? 'without' : 'with'} a GPU`, told)

  check(await toNameStep(app), 'the intro reaches the name step')
  await waitFor(app, `document.activeElement?.id === 'onboarding-name'`, 10000).catch(() => undefined)
  const canvas = await app.evaluate(`!!document.querySelector('.intro-micro-background .micro-slats canvas')`)
  if (software) {
    check(!canvas && (await app.evaluate(`!!document.querySelector('.intro-micro-background')`)), 'without a GPU the background colour shows and no wave')
    // The step's own entrance is over after a second; from then on only the caret blinks in the name field.
    await sleep(2500)
    const web = () => app.processes().filter((p) => p.name === 'WebKitWebProces')
    const before = new Map(web().map((p) => [p.pid, p.cpuMs]))
    const started = Date.now()
    await sleep(5000)
    const elapsed = Date.now() - started
    const share = web().reduce((sum, p) => sum + (p.cpuMs - (before.get(p.pid) ?? 0)), 0) / elapsed
    // The wave took about two cores, and still waves a fifth of one for the caret's blinks alone.
    check(share < 0.1, 'the name step at rest keeps the web process under a tenth of a core', `${(share * 100).toFixed(1)} %`)
  } else {
    check(canvas, 'with a GPU the wave is drawn')
  }
} finally {
  await app.close()
  removeAll(root)
}
finish('intro name step')
