// The page's process ending under the real program, under Xvfb: killed while a project is open, the window loads
// the interface again, which shows the stored workspace (the palette opens the project once more) while the row
// stays as it was. Once 30 s have passed the next end reloads as well; an end right after that reload puts a plain
// message in the window, which the window manager's close then closes. Time limits are generous for busy machines.
//   node page_process_end_e2e.mjs <real program> <output folder> <send-close program>
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import {
  check, findWindow, finish, processTree, readRow, removeAll, runEnv, screenshot, seedOnboarded, sleep, start as startProgram, until, waitForExit, waitForRow,
} from './support.mjs'

const [program, outDir, sendClose] = process.argv.slice(2)
if (!program || !outDir || !sendClose) {
  console.error('usage: node page_process_end_e2e.mjs <real program> <output folder> <send-close program>')
  process.exit(2)
}
fs.mkdirSync(outDir, { recursive: true })
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-page-end-'))
const { env, db } = runEnv(root)
const start = () => startProgram(program, env)
const xdo = (...args) => execFileSync('xdotool', args.map(String))
const pause = (seconds) => execFileSync('sleep', [String(seconds)])
const opened = (row) => JSON.parse(row.data).projects[0].lastOpened
const reloads = (run) => run.stderr.split('loading the interface again').length - 1

const webProcesses = (run) => processTree(run.child.pid).filter((p) => p.name === 'WebKitWebProces').map((p) => p.pid)

/** Opens the first project through the palette, as a person does, until the row stamps it as opened anew. */
async function openProject(id, projectId) {
  const before = opened(readRow(db))
  for (let attempt = 0; attempt < 4; attempt++) {
    const g = Object.fromEntries(execFileSync('xdotool', ['getwindowgeometry', '--shell', id], { encoding: 'utf8' })
      .trim().split('\n').map((line) => line.split('=')).map(([k, v]) => [k, Number(v)]))
    xdo('mousemove', '--sync', g.X + g.WIDTH / 2, g.Y + g.HEIGHT / 2)
    xdo('key', '--clearmodifiers', 'Escape')
    pause(0.3)
    xdo('key', '--clearmodifiers', 'ctrl+k')
    pause(1)
    xdo('type', '--delay', '30', `projekt ${projectId}`)
    pause(1)
    xdo('key', '--clearmodifiers', 'Return')
    const row = await waitForRow(db, 15000, (r) => opened(r) !== before)
    if (row) return row
  }
  return null
}

/** The page's process once it is the program's only web process and has done some work, or null. WebKit ends the
 * program when a process dies before it has reported in, which no test should provoke. */
async function workingPage(run, ended = []) {
  let pid = null
  await until(60000, () => {
    const live = webProcesses(run).filter((p) => !ended.includes(p))
    pid = live.length === 1 && (processTree(live[0])[0]?.cpuMs ?? 0) >= 500 ? live[0] : null
    return pid !== null
  })
  return pid
}

/** Kills the page's process; the program's next one once it works, or null when none comes. */
async function killPage(run) {
  const pid = await workingPage(run)
  if (!pid) return null
  process.kill(pid, 'SIGKILL')
  return workingPage(run, [pid])
}

let run = null
try {
  const seeded = await seedOnboarded(start, env, db)
  if (seeded) {
    run = start()
    const id = await findWindow(60000)
    check(id !== null, 'the window shows', run.stderr)
    const openedRow = id && (await openProject(id, seeded.projects[0].id))
    check(openedRow !== null, 'the palette opens the project')
    if (openedRow) {
      const stored = readRow(db)
      const reloadedAt = Date.now()
      const next = await killPage(run)
      check(next !== null && run.exit === null, 'killed, the page gets a new process and the program runs on', run.exit ?? run.stderr)
      check(await until(30000, () => reloads(run) === 1), 'standard error names the reason and the reload',
        run.stderr)
      check(/web process crashed/.test(run.stderr), 'the reason is the crash', run.stderr)
      const back = await openProject(id, seeded.projects[0].id)
      check(back !== null, 'the interface is back with the stored workspace: the palette finds and opens the project')
      const rest = (row) => ({ ...JSON.parse(row.data), projects: JSON.parse(row.data).projects.map((p) => ({ ...p, lastOpened: null })) })
      check(back && JSON.stringify(rest(back)) === JSON.stringify(rest(stored)), 'the stored workspace came back as it was')
      console.log(`        screenshot: ${screenshot(path.join(outDir, 'desktop-page-reloaded.png'))}`)

      // Past the loop window, the next end reloads again; an end right after that one shows the message.
      await sleep(Math.max(0, 31000 - (Date.now() - reloadedAt)))
      const again = await killPage(run)
      check(again !== null && (await until(30000, () => reloads(run) === 2)), 'an end 30 s after the last reload reloads again', run.stderr)
      if (again) process.kill(again, 'SIGKILL')
      check(await until(30000, () => /soon after a reload/.test(run.stderr)), 'an end right after a reload shows why instead', run.stderr)
      await sleep(1000) // the label's first frame
      console.log(`        screenshot: ${screenshot(path.join(outDir, 'desktop-page-lost.png'))}`)
      check(run.exit === null && reloads(run) === 2, 'the program stays open with its message and loads nothing more', run.exit)
      execFileSync(sendClose, [id])
      const exit = await waitForExit(run, 30000)
      check(exit?.code === 0, 'the window manager’s close ends the program', exit ?? 'still running')
      check(readRow(db)?.data === back?.data, 'the stored row is as the page left it')
    }
  }
} finally {
  if (run && run.exit === null) run.child.kill('SIGKILL')
  await sleep(500)
  removeAll(root)
}
finish('page process end')
