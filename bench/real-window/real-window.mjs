// Speed in the real window: the real program under Xvfb beside headless Chromium over the same dist/, the same
// steps in both. Prints figures (min, median, p95, with the machine's load); never fails on a time.
//   node --experimental-websocket bench/real-window/real-window.mjs <build folder> [--figures [--only small|large|idle]] [--soak <minutes>]
// Run through bench/real-window.sh, which builds the program and gives it a virtual display.
import { execFileSync } from 'node:child_process'
import os from 'node:os'
import path from 'node:path'
import { runnerImport } from 'vite'
import { removeAll, sleep } from '../../tests/desktop/support.mjs'
import { floorDrops } from './floor.mjs'
import { startChromium, startProgram } from './programs.mjs'
import { saveDialogs, useRound } from './soak-round.mjs'
import { figureLine, machineLoad, repo, runFolders } from './report.mjs'
import {
  burst, cardId, cpuPerKey, drops, idleCpu, keystrokes, memory, openDescription, openProject, screenDrops, stats,
  switchView, toDashboard, toggles, toNameStep, typeAndSettle, viewLabels, waitFor,
} from './steps.mjs'

const args = process.argv.slice(2)
const build = path.resolve(args[0] ?? 'build')
const option = (name) => {
  const at = args.indexOf(name)
  return at < 0 ? undefined : args[at + 1] ?? ''
}
const soakMinutes = option('--soak') === undefined ? (args.includes('--figures') ? 0 : 60) : Number(option('--soak'))
const figuresWanted = args.includes('--figures') || option('--soak') === undefined
const program = process.env.VESTRAND_PROGRAM ?? path.join(build, 'vestrand')
const dist = path.join(repo, 'dist')
const { root, next: dir } = runFolders('real-window')

const line = (what, values) => figureLine(what, values, { width: 44 })
const say = (text) => console.log(text)
const mb = (byName) => Object.entries(byName).map(([name, value]) => `${name} ${value.toFixed(0)} MB`).join(', ')

const { module: fixtures } = await runnerImport(path.join(repo, 'bench/real-window/fixtures.ts'))
const texts = fixtures.workspaceTexts()
const withSettings = (text, patch) => {
  const workspace = JSON.parse(text)
  Object.assign(workspace.settings, patch)
  return JSON.stringify(workspace)
}

/** Keystroke, drop, undo, toggle and view switch on one workspace, in one driver. */
async function interactions(app, projectName, large) {
  const out = {}
  await openProject(app, projectName)
  const id = await cardId(app)
  const step = (what) => process.stderr.write(`        ${app.name.split(' ')[0]}: ${what} (load ${machineLoad()})\n`)
  step('toggles')
  const toggled = await toggles(app, id, large ? 10 : 8)
  out.toggle = toggled.map((r) => r.frame)
  step('drops and undos')
  const dropped = await drops(app, id, large ? 10 : 8)
  out.drop = dropped.dropTimes.map((r) => r?.frame)
  out.undo = dropped.undoTimes.map((r) => r.frame)
  if (dropped.unmoved) say(`        (${dropped.unmoved} of the drops left the card in place)`)
  if (app.dragToScreen) {
    step('drops timed to the screen')
    out.dropScreen = await screenDrops(app, id, large ? 10 : 8)
  }
  step('view switches')
  const labels = await viewLabels(app)
  out.view = []
  for (const label of [...labels.slice(1), labels[0]]) {
    out.view.push((await switchView(app, label)).frame)
    await sleep(300)
  }
  step('keystrokes')
  await openDescription(app, await cardId(app))
  const keys = await keystrokes(app, 25)
  out.key = keys.map((r) => r.frame)
  out.keyScript = keys.map((r) => r.script)
  out.keyQueued = keys.map((r) => r.queued)
  out.cpuPerKey = []
  for (let i = 0; i < 3; i++) out.cpuPerKey.push(await cpuPerKey(app, 20))
  step('bursts of 19 letters in a second')
  out.burst = []
  for (let i = 0; i < 3; i++) {
    await sleep(2000)
    out.burst.push(await burst(app, 19, 1000))
  }
  await app.key('Escape')
  return out
}

async function figures() {
  const interactive = { animations: false }
  const only = option('--only')
  for (const [fixture, projectName, large] of [['small', 'Harness-projekt', false], ['large', 'Projekt 50', true]]) {
    if (only && only !== fixture) continue
    say(`\n# ${fixture === 'small' ? 'one project of three tasks' : '100 projects of 100 tasks'} (load ${machineLoad()})`)
    const results = []
    const real = await startProgram(program, dir(), withSettings(texts[fixture], interactive))
    let size
    try {
      results.push([real.name, await interactions(real, projectName, large)])
      size = real.size()
    } finally {
      await real.close()
    }
    // The same release on a bare web view set up as the program's: what WebKitGTK and Xvfb take by themselves.
    const floor = { dropScreen: await floorDrops(build, { host: true }, large ? 10 : 8) }
    const floorWhole = { dropScreen: await floorDrops(build, { host: true, whole: true }, large ? 10 : 8) }
    const chromium = await startChromium(dist, withSettings(texts[fixture], interactive), size)
    try {
      results.push([chromium.name, await interactions(chromium, projectName, large)])
    } finally {
      await chromium.close()
    }
    for (const [what, key] of [
      ['keystroke in "Beskrivelse" to painted frame', 'key'],
      ['  of which script (input event)', 'keyScript'],
      ['  waited in the queue before the page', 'keyQueued'],
      ['CPU per keystroke, all processes', 'cpuPerKey'],
      ['19 letters in 1 s: last key to all painted', 'burst'],
      ['card drop to painted frame', 'drop'],
      ['card drop, release to the X screen\'s change', 'dropScreen'],
      ['undo (Ctrl+Z) to painted frame', 'undo'],
      ['completion toggle to painted frame', 'toggle'],
      ['view switch to the new view painted', 'view'],
    ]) {
      for (const [name, out] of results) if (out[key]) say(line(`${what} · ${name.split(' ')[0]}`, out[key]))
      if (key === 'dropScreen') {
        if (floor.dropScreen.length) say(line(`${what} · bare view, a box`, floor.dropScreen))
        if (floorWhole.dropScreen.length) say(line(`${what} · bare view, whole page`, floorWhole.dropScreen))
      }
    }
    say(`  load after: ${machineLoad()}`)
  }
  if (!only || only === 'idle') await idleFigures()
}

/** Idle CPU over 30 s on every screen, animations on, in the real program. */
async function idleFigures() {
  say(`\n# idle CPU over 30 s, animations on (load ${machineLoad()})`)
  const intro = await startProgram(program, dir(), texts.intro)
  try {
    await waitFor(intro, `!!document.querySelector('.intro-screen')`)
    await sleep(3000)
    say(`  intro, first slide: ${(await idleCpu(intro, 30000)).toFixed(1)} % of a core`)
    // The wave runs on the last step, where the name is asked for. Without a GPU or WebGL 2 the step shows its
    // background colour instead.
    if (await toNameStep(intro)) {
      await sleep(3000)
      const waves = await intro.evaluate(`!!document.querySelector('.micro-slats canvas')`)
      say(`  intro, name step ${waves ? 'with the wave' : 'without the wave'}: ${(await idleCpu(intro, 30000)).toFixed(1)} % of a core`)
    } else say('  intro: the name step did not show')
  } finally {
    await intro.close()
  }
  const app = await startProgram(program, dir(), withSettings(texts.small, { animations: true }))
  try {
    await waitFor(app, `!!document.querySelector('.project-open')`)
    await sleep(3000)
    say(`  dashboard: ${(await idleCpu(app, 30000)).toFixed(1)} % of a core`)
    // The same screen with the X focus taken away and with the window unmapped: its endless motion should rest.
    const window = execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Vestrand$'], { encoding: 'utf8' }).trim().split('\n')[0]
    const rootWindow = execFileSync('xdotool', ['search', '--maxdepth', '0', '--name', ''], { encoding: 'utf8' }).trim().split('\n')[0]
    execFileSync('xdotool', ['windowfocus', '--sync', rootWindow])
    await sleep(3000)
    say(`  dashboard, window unfocused: ${(await idleCpu(app, 30000)).toFixed(1)} % of a core`)
    execFileSync('xdotool', ['windowunmap', '--sync', window])
    await sleep(3000)
    say(`  dashboard, window hidden: ${(await idleCpu(app, 30000)).toFixed(1)} % of a core`)
    execFileSync('xdotool', ['windowmap', '--sync', window])
    execFileSync('xdotool', ['windowfocus', '--sync', window])
    await sleep(1000)
    await openProject(app, 'Harness-projekt')
    const labels = await viewLabels(app)
    for (const label of [...labels.slice(1), labels[0]]) {
      await switchView(app, label, false)
      await sleep(3000)
      say(`  ${label}: ${(await idleCpu(app, 30000)).toFixed(1)} % of a core`)
    }
  } finally {
    await app.close()
  }
}

/** Memory at start, after 500 edits and over a soak of ordinary use, sampled each minute. */
async function soak(minutes) {
  say(`\n# resident memory, ${minutes}-minute soak (load ${machineLoad()})`)
  const app = await startProgram(program, dir(), texts.soak)
  const projects = Array.from({ length: 20 }, (_, i) => `Projekt ${i + 1}`)
  const samples = []
  const sample = (label) => {
    const byName = memory(app)
    const total = Object.values(byName).reduce((a, b) => a + b, 0)
    samples.push({ label, total, byName })
    say(`  ${label.padEnd(22)} total ${total.toFixed(0)} MB  (${mb(byName)})  load ${machineLoad()}`)
  }
  try {
    await waitFor(app, `!!document.querySelector('.project-open')`)
    await sleep(5000)
    sample('start')
    // 500 edits: keystrokes in one description, each its own edit.
    await openProject(app, projects[0])
    await openDescription(app, await cardId(app))
    for (let i = 0; i < 10; i++) await typeAndSettle(app, 'Femti tegn i beskrivelsen, hvert et trin for sig. ', 25)
    await app.key('Escape')
    await toDashboard(app)
    await sleep(5000)
    sample('after 500 edits')
    const started = Date.now()
    let edits = 500
    let round = 0
    let failures = 0
    // Samples each minute by the clock, so the last one falls at the soak's end whatever round is running then. Between
    // them the total is read every 10 s for the minute's lowest: what stays, apart from what an export or a save holds
    // for a moment until the web process hands its freed pages back.
    let minute = 0
    let lowest = Infinity
    const floors = []
    const reader = setInterval(() => {
      lowest = Math.min(lowest, Object.values(memory(app)).reduce((a, b) => a + b, 0))
    }, 10000)
    const sampler = setInterval(() => {
      minute += 1
      sample(`soak ${minute} min, ${edits} edits`)
      floors.push(Math.min(lowest, samples.at(-1).total))
      lowest = Infinity
    }, 60000)
    while (Date.now() - started < minutes * 60000) {
      try {
        edits += await useRound(app, round, projects, started + minutes * 60000)
      } catch (error) {
        if (Date.now() - started >= minutes * 60000) break
        failures += 1
        say(`  round ${round} stopped: ${String(error.message ?? error).slice(0, 160)}`)
        for (const id of saveDialogs()) {
          try {
            execFileSync('xdotool', ['windowfocus', '--sync', id])
            execFileSync('xdotool', ['key', '--clearmodifiers', 'Escape'])
          } catch {}
        }
        for (let i = 0; i < 3; i++) await app.key('Escape')
        await toDashboard(app).catch(() => undefined)
      }
      round += 1
    }
    while (minute < minutes) await sleep(1000)
    clearInterval(sampler)
    clearInterval(reader)
    say(`  ${round} rounds of use`)
    // One sample swings by a tenth or more with the collector and the heap trimming, so five minutes' medians are
    // compared: minutes 10 to 14 against the last five.
    const minuteSamples = samples.filter((s) => s.label.startsWith('soak '))
    const median = (list) => stats(list.map((s) => s.total)).median
    if (minuteSamples.length >= 15) {
      const early = median(minuteSamples.slice(9, 14))
      const late = median(minuteSamples.slice(-5))
      say(`  growth after the first 10 minutes, medians of minutes 10-14 and of the last five: ${early.toFixed(0)} → ${late.toFixed(0)} MB, ${(((late - early) / early) * 100).toFixed(1)} % (goal under 10 %)`)
      const floorEarly = stats(floors.slice(9, 14)).median
      const floorLate = stats(floors.slice(-5)).median
      say(`  the same by each minute's lowest total (read every 10 s): ${floorEarly.toFixed(0)} → ${floorLate.toFixed(0)} MB, ${(((floorLate - floorEarly) / floorEarly) * 100).toFixed(1)} %`)
    }
    say(`  rounds that stopped on an error: ${failures}`)
  } finally {
    await app.close()
  }
}

try {
  say(`real window benchmark, ${new Date().toISOString()}, ${os.cpus().length} cores, load ${machineLoad()}`)
  if (figuresWanted) await figures()
  if (soakMinutes > 0) await soak(soakMinutes)
} finally {
  removeAll(root)
}
process.exit(0)
