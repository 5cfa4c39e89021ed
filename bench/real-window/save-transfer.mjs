// How a workspace text of 100 projects of 100 tasks crosses from the page to the real program: as a string posted over
// the script-message bridge (copied as a script value) or as the body of a request to the program's own scheme, as
// saves go. Each is sent with a first character the host refuses at once, so the figure is the crossing alone: CPU of
// each process per text, and the page's time until the answer. (An ArrayBuffer or a typed array does not cross the
// bridge: the program receives an empty object. A Blob as the request's body never arrives.)
//   node --experimental-websocket bench/real-window/save-transfer.mjs <build> [--small]     (under xvfb-run; --small:
//   one project of three tasks)
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { runnerImport } from 'vite'
import { removeAll, sleep } from '../../tests/desktop/support.mjs'
import { startProgram } from './programs.mjs'
import { stats, waitFor } from './steps.mjs'
import { machineLoad, repo } from './report.mjs'

const build = path.resolve(process.argv[2] ?? 'build')
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-save-transfer-'))
const { module: fixtures } = await runnerImport(path.join(repo, 'bench/real-window/fixtures.ts'))

const ways = {
  'string over the bridge': `(text) => window.webkit.messageHandlers.vestrand.postMessage(['save_workspace', '{}', text]).catch(String)`,
  'request body to the own scheme': `(text) => fetch('vestrand://localhost/ipc/save_workspace', { method: 'POST', body: text, cache: 'no-store' }).then((r) => r.text(), String)`,
}

const workspace = JSON.parse(fixtures.workspaceTexts()[process.argv.includes('--small') ? 'small' : 'large'])
// Nothing moves on the dashboard meanwhile, so the CPU read is the crossing's.
workspace.settings.animations = false
const app = await startProgram(path.join(build, 'vestrand'), path.join(root, 'run'), JSON.stringify(workspace))
try {
  await waitFor(app, `!!document.querySelector('.project-open')`, 600000)
  await sleep(3000)
  await app.evaluate(`(async () => { window.__text = 'x' + await window.__VESTRAND__.invoke('load_workspace'); return true })()`)
  console.log(`save transfer, ${(await app.evaluate('window.__text.length')) - 1} characters, load ${machineLoad()}`)
  const byProcess = () => Object.fromEntries(app.processes().map((p) => [p.name.startsWith('WebKitWeb') ? 'web' : p.name.startsWith('WebKitNet') ? 'network' : 'program', p.cpuMs]))
  const figures = Object.fromEntries(Object.keys(ways).map((name) => [name, { page: [], program: [], web: [], network: [] }]))
  // The ways take turns, so a change in the machine's load falls on all of them alike.
  for (let round = 0; round < 14; round++) {
    for (const [name, send] of Object.entries(ways)) {
      const from = byProcess()
      const answer = await app.evaluate(`(async () => { const send = ${send}; const t = performance.now(); const a = await send(window.__text); return { ms: performance.now() - t, a: String(a).slice(0, 60) } })()`)
      await sleep(400)
      const to = byProcess()
      if (round === 0) console.log(`  ${name}: answered "${answer.a}"`)
      if (round < 2) continue
      figures[name].page.push(answer.ms)
      for (const kind of ['program', 'web', 'network']) figures[name][kind].push((to[kind] ?? 0) - (from[kind] ?? 0))
    }
  }
  for (const [name, f] of Object.entries(figures)) {
    const m = (list) => stats(list).median.toFixed(0)
    const all = f.page.map((_, i) => f.program[i] + f.web[i] + f.network[i])
    console.log(`  ${name.padEnd(32)} CPU median: all ${m(all)} ms (web ${m(f.web)}, program ${m(f.program)}, network ${m(f.network)}); page until answered ${m(f.page)} ms`)
  }
  console.log(`  load after: ${machineLoad()}`)
} finally {
  await app.close()
  removeAll(root)
}
process.exit(0)
