// The real program with the real interface build under Xvfb: a first start stores the default
// workspace and leaves the start-up screen for the intro; a stored onboarded workspace is read back
// through the bridge and shown in its own theme and scale, from the window's first frame on; an
// unreadable row shows the failure screen.
//   node real_interface_e2e.mjs <real program> <output folder> <first-frame watcher>
// Runs under xvfb-run (registered by real_interface.cmake); the program must embed a current dist/.
import { execFile, execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { check, finish, hasGpuRenderNode, processTree, readRow, removeAll, runEnv, screenshot as shoot, seedRow, sleep, start as startProgram, stop, waitForRow } from './support.mjs'

const [program, outDir, frameWatcher] = process.argv.slice(2)
if (!program || !outDir || !frameWatcher) {
  console.error('usage: node real_interface_e2e.mjs <real program> <output folder> <first-frame watcher>')
  process.exit(2)
}
fs.mkdirSync(outDir, { recursive: true })
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-interface-'))

const freshRun = (name) => runEnv(path.join(root, name))
const start = (env) => startProgram(program, env)
const screenshot = (name) => shoot(path.join(outDir, name))

const colourCount = (file) => Number(execFileSync('convert', [file, '-format', '%k', 'info:'], { encoding: 'utf8' }))
const pixel = (file, x, y) => execFileSync('convert', [file, '-format', `%[pixel:p{${x},${y}}]`, 'info:'], { encoding: 'utf8' }).trim()

// How bright the window's centre is from the moment it shows until `ms` later (0 dark to 255 light);
// started before the program, so the first frame is seen.
function watchFirstFrames(ms) {
  return new Promise((resolve) => {
    execFile(frameWatcher, ['60000', String(ms)], { encoding: 'utf8' }, (error, out) => resolve(error ? { error: String(error) } : JSON.parse(out)))
  })
}

// A busy machine paints the first frames late: shoot until the page shows more than a plain fill.
async function screenshotWhenPainted(name, ms, accept = () => true) {
  const until = Date.now() + ms
  let file
  do {
    file = screenshot(name)
    if (colourCount(file) > 64 && accept(file)) break
    await sleep(1000)
  } while (Date.now() < until)
  console.log(`        screenshot: ${file}`)
  return file
}

let firstWorkspace = null

async function firstStart() {
  console.log('# first start on a fresh data folder')
  const { env, db } = freshRun('first')
  const frames = watchFirstFrames(3000)
  const run = start(env)
  const row = await waitForRow(db, 60000)
  check(row !== null, 'the interface stored a workspace at start', run.stderr)
  // The web process trims its heap with the program's own code, found beside the program.
  const web = processTree(run.child.pid).filter((p) => p.name === 'WebKitWebProces')
  const trimming = web.map((p) => fs.readFileSync(`/proc/${p.pid}/maps`, 'utf8').includes('/web-extensions/libvestrand_web_heap.so'))
  check(trimming.length > 0 && trimming.every(Boolean), 'the web process loads the heap trimming', trimming)
  // Without a GPU the page is painted on the CPU: software GL compiled a shader for each new kind of drawing.
  if (!hasGpuRenderNode() && !process.env.WEBKIT_SKIA_ENABLE_CPU_RENDERING) {
    const cpuPainting = web.map((p) => fs.readFileSync(`/proc/${p.pid}/environ`, 'utf8').split('\0').includes('WEBKIT_SKIA_ENABLE_CPU_RENDERING=1'))
    check(cpuPainting.length > 0 && cpuPainting.every(Boolean), 'without a GPU the web process paints on the CPU', cpuPainting)
  }
  if (row) {
    const workspace = JSON.parse(row.data)
    firstWorkspace = workspace
    check(workspace.schemaVersion === 1 && workspace.projects.length === 1 && workspace.projects[0].tasks.length > 0,
      'the row holds the default workspace with its sample project')
    check(workspace.settings.onboarded === false && workspace.settings.theme === 'system', 'with the settings of a new workspace',
      workspace.settings)
  }
  // The start-up screen holds at least 1250 ms for a new user; the intro follows.
  await sleep(2000)
  const file = await screenshotWhenPainted('desktop-first-start.png', 40000)
  check(colourCount(file) > 64, 'the window shows the start-up screen or the intro')
  const light = await frames
  check(light.samples > 0 && light.brightest > 192, 'without a stored theme the window starts light, as the desktop is', light)
  await stop(run)
}

async function onboardedStart() {
  console.log('# stored onboarded workspace, dark theme, interface scale 1.5')
  if (!firstWorkspace) return
  const { env, db } = freshRun('onboarded')
  const seeded = { ...firstWorkspace, settings: { ...firstWorkspace.settings, onboarded: true, theme: 'dark', uiScale: 1.5 } }
  seedRow(env, db, seeded)
  const frames = watchFirstFrames(5000)
  const run = start(env)
  const row = await waitForRow(db, 60000, (candidate) => candidate.updated !== 1234)
  check(row !== null, 'the interface read the stored row and saved it back', run.stderr)
  if (row) {
    const workspace = JSON.parse(row.data)
    check(workspace.projects[0]?.id === seeded.projects[0].id && workspace.settings.uiScale === 1.5 && workspace.settings.onboarded,
      'the saved-back workspace is the stored one')
  }
  // A point of the main area that no dashboard element covers, between the greeting and the tabs, is the dark page
  // background once the shell shows, whether or not the projects have drawn yet (the window's centre meets a button).
  const file = await screenshotWhenPainted('desktop-onboarded-dark-scaled.png', 40000, (shot) => pixel(shot, 1319, 356) === 'srgb(12,12,13)')
  check(pixel(file, 1319, 356) === 'srgb(12,12,13)', 'the page takes the stored dark theme', pixel(file, 1319, 356))
  const dark = await frames
  check(dark.samples > 0 && dark.brightest < 64, 'the window is dark from its first frame on, never a light flash', dark)
  await stop(run)
}

async function unreadableStart() {
  console.log('# stored row that is no JSON')
  const { env, db } = freshRun('unreadable')
  seedRow(env, db, '{"schemaVersion":1,"projects":[')
  const before = readRow(db)
  const run = start(env)
  // The failure screen stays; give the page time to show it, then make sure nothing was written.
  await sleep(3000)
  await screenshotWhenPainted('desktop-startup-failure.png', 40000)
  check(JSON.stringify(readRow(db)) === JSON.stringify(before), 'the unreadable row is left as it was', readRow(db))
  await stop(run)
}

try {
  await firstStart()
  await onboardedStart()
  await unreadableStart()
} finally {
  removeAll(root)
}
finish('interface')
