// Searching the dashboard in the real window: a key in "Søg projekter" that changes which cards show, timed to its
// painted frame, and what WebKit lays out and paints for it (its inspector's timeline). Prints figures; never fails.
//   xvfb-run -a -s "-screen 0 1920x1080x24" node --experimental-websocket bench/real-window/dashboard-search.mjs <build folder> [--dark] [--paint] [--projects=N] [--css=RULES]
// --css adds a style sheet before measuring, to compare a change of the cards' look without a rebuild.
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { runnerImport } from 'vite'
import { sleep } from '../../tests/desktop/support.mjs'
import { startProgram } from './programs.mjs'
import { bySelector, clickOn, timed, waitFor } from './steps.mjs'
import { figureLine, machineLoad, repo } from './report.mjs'

const args = process.argv.slice(2)
const build = path.resolve(args.find((a) => !a.startsWith('--')) ?? 'build')
const program = process.env.VESTRAND_PROGRAM ?? path.join(build, 'vestrand')
const count = Number(args.find((a) => a.startsWith('--projects='))?.split('=')[1] ?? 20)
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-dashboard-search-'))
const line = (what, values) => figureLine(what, values, { width: 40 })

const { module: board } = await runnerImport(path.join(repo, 'tests/harness/pages/board-fixtures.ts'))
const { module: schema } = await runnerImport(path.join(repo, 'interface/model/schema.ts'))
const workspace = board.manyWorkspace(count, 20)
workspace.settings.onboarded = true
workspace.settings.animations = false
if (args.includes('--dark')) workspace.settings.theme = 'dark'
const text = JSON.stringify(schema.parseWorkspace(workspace))

// WebKit's own records of one key: the rectangle of each paint and the root of each layout.
async function timeline(app, act) {
  const records = []
  const off = app.inspector.onEvent((m) => {
    if (m.method === 'Timeline.eventRecorded') records.push(m.params.record)
  })
  await app.inspector.send('Timeline.enable', {})
  await app.inspector.send('Timeline.start', { maxCallStackDepth: 0 })
  await act()
  await sleep(600)
  await app.inspector.send('Timeline.stop', {})
  off()
  const out = { paints: [], layouts: [] }
  const walk = (record) => {
    if (record.type === 'Paint' && record.data?.clip) {
      const q = record.data.clip
      out.paints.push(`${Math.round(q[4] - q[0])}x${Math.round(q[5] - q[1])}@${Math.round(q[0])},${Math.round(q[1])}`)
    }
    // This WebKit gives its records no durations: what each key lays out and paints is the figure.
    if (record.type === 'Layout' && record.data?.root) {
      const q = record.data.root
      out.layouts.push(`${Math.round(q[4] - q[0])}x${Math.round(q[5] - q[1])}@${Math.round(q[0])},${Math.round(q[1])}`)
    }
    for (const child of record.children ?? []) walk(child)
  }
  for (const record of records) walk(record)
  return out
}

console.log(`# dashboard search, ${count} projects${args.includes('--dark') ? ', dark' : ''} (load ${machineLoad()})`)
const app = await startProgram(program, path.join(root, 'run'), text)
try {
  await waitFor(app, `!!document.querySelector('.project-open')`)
  await sleep(1500)
  const field = 'input[aria-label="Søg projekter"]'
  await clickOn(app, bySelector(field))
  await waitFor(app, `document.activeElement === document.querySelector(${JSON.stringify(field)})`)
  await sleep(300)
  const css = args.find((a) => a.startsWith('--css='))?.slice(6)
  if (css) await app.evaluate(`(document.head.appendChild(Object.assign(document.createElement('style'), { textContent: ${JSON.stringify(css)} })), true)`)
  await sleep(300)
  const cards = () => app.evaluate(`document.querySelectorAll('.project-card').length`)
  const narrow = [], widen = [], same = []
  for (let i = 0; i < 8; i++) {
    // "1" keeps Projekt 1 and 10-19; Backspace brings every card back; "x" after "1" leaves none, so a second
    // Backspace is a key that only changes the field when nothing was found.
    narrow.push((await timed(app, 'keydown', () => app.key('1'))).frame)
    await sleep(400)
    widen.push((await timed(app, 'keydown', () => app.key('BackSpace'))).frame)
    await sleep(400)
    same.push((await timed(app, 'keydown', () => app.key('space'))).frame)
    await sleep(400)
    await app.key('BackSpace')
    await sleep(400)
  }
  console.log(`cards: ${await cards()}`)
  const total = () => app.processes().reduce((sum, p) => sum + p.cpuMs, 0)
  await sleep(500)
  const from = total()
  const started = Date.now()
  for (let i = 0; i < 6; i++) {
    await app.key('1')
    await sleep(400)
    await app.key('BackSpace')
    await sleep(400)
  }
  await sleep(400)
  const mid = total()
  const elapsed = Date.now() - started
  await sleep(4000)
  const restRate = (total() - mid) / 4000
  console.log(`CPU per key, all processes: ${((mid - from - restRate * elapsed) / 12).toFixed(1)} ms (at rest ${(restRate * 1000).toFixed(0)} ms/s)`)
  console.log(line('"1" (hides cards) to painted frame', narrow))
  console.log(line('Backspace (shows them) to painted frame', widen))
  console.log(line('" " (hides all) to painted frame', same))
  if (args.includes('--paint')) {
    // "p" is in every project's name: a key that changes no card.
    for (const [what, key] of [['"1"', '1'], ['Backspace', 'BackSpace'], ['"p"', 'p'], ['Backspace after "p"', 'BackSpace']]) {
      const t = await timeline(app, () => app.key(key))
      console.log(`${what}: layout roots ${t.layouts.join(' | ')}`)
      console.log(`  paints: ${t.paints.join(' | ') || 'none'}`)
    }
  }
} finally {
  await app.close()
}
console.log(`load after: ${machineLoad()}`)
fs.rmSync(root, { recursive: true, force: true })
