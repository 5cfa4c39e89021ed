// What one step of use leaves behind in the web process, split into the page's own objects and native memory:
// repeats one step on the soak's workspace and after each repeat takes a full collection, then prints the change of
//   rss, anon   the web process's resident and anonymous memory (smaps_rollup), MB;
//   js          the script heap after the full collection, MB, from JSC's own log (the program is started with
//               JSC_logGC=1, which only writes to its error output);
//   used, free  glibc's account of the web process's heap (malloc_info through gdb): what is held, and what glibc
//               keeps freed without handing it back, MB; with --trim, the freed pages are handed back after reading;
//   nodes, sheets, rules, styles, canvases   counts in the page.
// The steps: typing in a description, the settings dialog, both, every view and back to the board, the board to the
// calendar and back, the project left for the dashboard and opened again, a PNG export cancelled in the save dialog,
// and 30 s at rest (on the board, or on the dashboard with --on-dashboard). Prints figures only.
//   xvfb-run -a -s '-screen 0 1920x1080x24' node --experimental-websocket bench/real-window/memory-probe.mjs <build folder> <typing|settings|both|views|calendar|project|export|rest> [repeats] [--trim] [--on-dashboard]
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { runnerImport } from 'vite'
import { removeAll, sleep } from '../../tests/desktop/support.mjs'
import { startProgram } from './programs.mjs'
import { cancelledExport, dialogShown, everyView, settingsButton, viewsInTurn } from './soak-round.mjs'
import { cardId, openDescription, openProject, toDashboard, typeAndSettle, waitFor } from './steps.mjs'
import { machineLoad, repo } from './report.mjs'

const [buildArg = 'build', what = 'both', repeatsArg = '8'] = process.argv.slice(2).filter((arg) => !arg.startsWith('--'))
const trim = process.argv.includes('--trim')
const onDashboard = process.argv.includes('--on-dashboard')
const repeats = Number(repeatsArg)
const { module: fixtures } = await runnerImport(path.join(repo, 'bench/real-window/fixtures.ts'))

process.env.JSC_logGC = '1'
const program = process.env.VESTRAND_PROGRAM ?? path.join(path.resolve(buildArg), 'vestrand')
/** The steps a run repeats, each given the running program. */
const steps = {
  async typing(app) {
    await openDescription(app, await cardId(app))
    await typeAndSettle(app, 'Lidt tekst skrevet i beskrivelsen. ', 30)
    await app.key('Escape')
    await waitFor(app, `!document.querySelector('textarea[placeholder="Hvad skal der ske?"]')`)
  },
  settings: (app) => dialogShown(app, settingsButton),
  async both(app) {
    await steps.typing(app)
    await steps.settings(app)
  },
  views: everyView,
  calendar: (app) => viewsInTurn(app, ['Kalender', 'Procesboard']),
  async project(app) {
    await toDashboard(app)
    await openProject(app, 'Projekt 1')
  },
  export: cancelledExport,
  async rest() {
    await sleep(30000)
  },
}
if (!Object.hasOwn(steps, what)) throw new Error(`no step ${what}: ${Object.keys(steps).join(', ')}`)

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-memory-probe-'))
const app = await startProgram(program, path.join(root, 'run'), fixtures.workspaceTexts().soak)
const webPid = () => app.processes().find((p) => p.name === 'WebKitWebProces')?.pid
const mb = (bytes) => bytes / 1048576

function residentMemory(pid) {
  const rollup = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8')
  const field = (name) => Number(rollup.match(new RegExp(`^${name}:\\s+(\\d+)`, 'm'))?.[1] ?? 0) / 1024
  return { rss: field('Rss'), anon: field('Anonymous') }
}

/** The size after the last full collection of the largest script heap in the log (the page's; the others are tiny). */
function scriptHeap(log) {
  const full = new Map()
  const last = new Map()
  for (const line of log.split('\n')) {
    const heap = line.match(/^\[GC<(0x[0-9a-f]+)>: (?:START .* => (\w+Collection))?/)
    if (!heap) continue
    if (heap[2]) full.set(heap[1], heap[2] === 'FullCollection')
    const after = line.match(/=> (\d+)kb, p=.*END\]/)
    if (after && full.get(heap[1])) last.set(heap[1], Number(after[1]) / 1024)
  }
  return { js: Math.max(0, ...last.values()) }
}

function mallocMemory(pid) {
  const file = path.join(root, `malloc-${pid}-${Date.now()}.xml`)
  const gdb = ['-ex', `set $f = (void*)fopen("${file}", "w")`, '-ex', 'call (int)malloc_info(0, $f)', '-ex', 'call (int)fclose($f)']
  if (trim) gdb.push('-ex', 'call (int)malloc_trim(0)')
  execFileSync('gdb', ['-p', String(pid), '-batch', ...gdb], { stdio: 'ignore', timeout: 120000 })
  // The totals over every arena follow the last arena's own figures.
  const totals = fs.readFileSync(file, 'utf8').split('</heap>').pop()
  const total = (type) => mb(Number(totals.match(new RegExp(`<total type="${type}" count="\\d+" size="(\\d+)"`))?.[1] ?? 0))
  const system = mb(Number(totals.match(/<system type="current" size="(\d+)"/)?.[1] ?? 0))
  const free = total('fast') + total('rest')
  return { used: system + total('mmap') - free, free }
}

const pageCounts = `(() => {
  let rules = 0
  for (const sheet of [...document.styleSheets, ...document.adoptedStyleSheets]) {
    try { rules += sheet.cssRules.length } catch {}
  }
  return {
    nodes: document.getElementsByTagName('*').length,
    sheets: document.styleSheets.length + document.adoptedStyleSheets.length,
    rules,
    styles: document.querySelectorAll('style').length,
    canvases: document.querySelectorAll('canvas').length,
  }
})()`

async function settled() {
  await app.inspector.send('Heap.gc', {})
  await sleep(2000)
  const pid = webPid()
  const heap = mallocMemory(pid)
  return { ...residentMemory(pid), ...scriptHeap(app.stderr()), ...heap, ...(await app.evaluate(pageCounts)) }
}

const shown = (values) => Object.entries(values).map(([k, v]) => `${k} ${Number.isInteger(v) ? v : v.toFixed(1)}`).join(', ')
try {
  console.log(`memory probe: ${what}, ${repeats} repeats${trim ? ', freed pages handed back' : ''} (load ${machineLoad()})`)
  await waitFor(app, `!!document.querySelector('.project-open')`)
  await openProject(app, 'Projekt 1')
  if (onDashboard) await toDashboard(app)
  await sleep(3000)
  const start = await settled()
  let last = start
  let warm = start
  console.log(`  start: ${shown(start)}`)
  for (let i = 0; i < repeats; i++) {
    await steps[what](app)
    const now = await settled()
    const change = Object.fromEntries(Object.entries(now).map(([k, v]) => [k, v - last[k]]))
    console.log(`  ${String(i + 1).padStart(3)} rss ${now.rss.toFixed(0)} MB, change: ${shown(change)} (load ${machineLoad()})`)
    last = now
    // The first repeats load code and fill caches; what the later ones add is what keeps growing.
    if (i === 1) warm = now
  }
  console.log(`  rss: ${start.rss.toFixed(0)} MB at start, ${warm.rss.toFixed(0)} after 2 repeats, ${last.rss.toFixed(0)} after ${repeats}`)
} finally {
  await app.close()
  removeAll(root)
}
process.exit(0)
