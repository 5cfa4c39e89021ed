// The real program's save-and-close flow under Xvfb, driven as a user drives it: open the project,
// select every card with Ctrl+A, move them with ArrowDown, then press Ctrl+Q: the question shows, and
// Escape keeps the window. Then close the window as the window manager does: the question shows
// again; "Gem og luk", chosen by keyboard, backs up and closes. A second start without changes closes at once, and a
// third ends on SIGTERM as at a close. Then SIGTERM right after letters typed at the end of a task's title, with no
// Enter: the letters are stored; and at Ctrl+C in the terminal (SIGINT to every process of the program) while another
// program holds the database's write lock, the program still ends, saying on standard error that the window's last
// changes were not stored (and says nothing of a failed save that a later one made good).
//   node --experimental-websocket save_close_e2e.mjs <real program> <output folder> <send-close program>
// Runs under xvfb-run (registered by real_interface.cmake); the program must embed a current dist/.
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { runnerImport } from 'vite'
import { startProgram as startInspected } from '../../bench/real-window/programs.mjs'
import { bySelector, cardId, clickOn, grip, openProject, typeAndSettle, waitFor } from '../../bench/real-window/steps.mjs'
import {
  check, findWindow, finish, holdWriteLock, processTree, readRow, removeAll, runEnv, screenshot as shoot, seedOnboarded, sleep,
  start as startProgram, until, waitForExit, waitForRow,
} from './support.mjs'

const [program, outDir, sendClose] = process.argv.slice(2)
if (!program || !outDir || !sendClose) {
  console.error('usage: node save_close_e2e.mjs <real program> <output folder> <send-close program>')
  process.exit(2)
}
fs.mkdirSync(outDir, { recursive: true })
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-save-close-'))
const { env, db } = runEnv(root)
const backupFolder = path.join(env.VESTRAND_DATA_DIR, 'backups')
const start = () => startProgram(program, env)

const backups = () => (fs.existsSync(backupFolder) ? fs.readdirSync(backupFolder).filter((name) => /^vestrand-\d+\.backup$/.test(name)) : [])
const xdo = (...args) => execFileSync('xdotool', args.map(String))
const geometry = (id) =>
  Object.fromEntries(execFileSync('xdotool', ['getwindowgeometry', '--shell', id], { encoding: 'utf8' }).trim().split('\n').map((line) => line.split('=')).map(([k, v]) => [k, Number(v)]))
const pixel = (file, x, y) => execFileSync('convert', [file, '-format', `%[pixel:p{${x},${y}}]`, 'info:'], { encoding: 'utf8' }).trim()
const tasksOf = (row) => JSON.parse(row.data).projects[0].tasks
const opened = (row) => JSON.parse(row.data).projects[0].lastOpened

// A busy machine paints late: repeat a step until the stored row shows its effect. Each try waits long enough
// for keys still queued in a busy page to land, so a repeat never stacks on a step that was only slow.
async function repeatUntil(step, accept, tries = 4) {
  for (let attempt = 0; attempt < tries; attempt++) {
    step()
    const row = await waitForRow(db, 15000, accept)
    if (row) return row
  }
  return null
}

async function changeAndClose(seeded) {
  console.log('# one change made by keys, then the window manager closes the window')
  const run = start()
  const id = await findWindow(60000)
  check(id !== null, 'the window shows', run.stderr)
  if (!id) return
  await waitForRow(db, 60000, (row) => row.updated !== 1234)
  const g = geometry(id)
  // The palette finds the project by its id; choosing it opens the project (the row then stamps it).
  const openedRow = await repeatUntil(
    () => {
      const pause = (seconds) => execFileSync('sleep', [String(seconds)])
      xdo('mousemove', '--sync', g.X + g.WIDTH / 2, g.Y + g.HEIGHT / 2)
      xdo('key', '--clearmodifiers', 'Escape')
      pause(0.3)
      xdo('key', '--clearmodifiers', 'ctrl+k')
      pause(1)
      xdo('type', '--delay', '30', `projekt ${seeded.projects[0].id}`)
      pause(1)
      xdo('key', '--clearmodifiers', 'Return')
    },
    (row) => opened(row) !== seeded.projects[0].lastOpened,
  )
  check(openedRow !== null, 'the palette opens the project')
  const movedRow = await repeatUntil(
    () => {
      xdo('key', '--clearmodifiers', 'ctrl+a')
      xdo('key', '--clearmodifiers', 'Down')
    },
    (row) => tasksOf(row)[0].y !== seeded.projects[0].tasks[0].y,
  )
  check(movedRow !== null, 'Ctrl+A and ArrowDown move every card')
  const moved = movedRow && tasksOf(movedRow)
  check(moved && moved.every((task, i) => task.y === seeded.projects[0].tasks[i].y + 16), 'each card lies 16 px lower',
    moved?.map((task) => task.y))

  // The dialog's backdrop dims the sidebar: shoot until it has (or, `dimmed` false, until it has gone).
  const probe = [g.X + 100, g.Y + 400]
  // The plain window is the one that no longer changes: a busy page may still be drawing the keys above.
  const plainFile = path.join(outDir, 'desktop-close-plain.png')
  let plain = pixel(shoot(plainFile), ...probe)
  for (let attempt = 0; attempt < 20; attempt++) {
    await sleep(1000)
    const next = pixel(shoot(plainFile), ...probe)
    if (next === plain) break
    plain = next
  }
  const waitForDimmed = async (name, dimmed = true) => {
    const shotFile = path.join(outDir, name)
    let reached = false
    for (let attempt = 0; attempt < 60 && !reached; attempt++) {
      await sleep(500)
      reached = (pixel(shoot(shotFile), ...probe) !== plain) === dimmed
    }
    console.log(`        screenshot: ${shotFile}`)
    return reached
  }

  xdo('key', '--clearmodifiers', 'ctrl+q')
  check(await waitForDimmed('desktop-ctrl-q-question.png'), 'Ctrl+Q brings the same question over the dimmed window')
  xdo('key', '--clearmodifiers', 'Escape')
  check(await waitForDimmed('desktop-ctrl-q-cancelled.png', false), 'Escape takes the question away')
  check(run.exit === null && backups().length === 0, 'the window stays open and nothing is backed up', run.exit)

  execFileSync(sendClose, [id])
  check(await waitForDimmed('desktop-close-question.png'), 'the question shows over the dimmed window')
  check(run.exit === null, 'the window stays open while the question shows', run.exit)
  check(backups().length === 0, 'no backup yet')

  // The first button, "Annullér", has the focus; the next one is "Gem og luk".
  xdo('key', '--clearmodifiers', 'Tab')
  xdo('key', '--clearmodifiers', 'Return')
  const exit = await waitForExit(run, 30000)
  check(exit && exit.code === 0, 'the program exits 0 after "Gem og luk"', exit ?? run.stderr)
  const row = readRow(db)
  check(row && JSON.stringify(tasksOf(row)) === JSON.stringify(moved), 'the row holds the change',
    row && tasksOf(row).map((task, i) => [task.y, moved?.[i]?.y, task.status]))
  check(backups().length === 1, 'the backup folder holds one new backup', backups())
  if (backups().length === 1) {
    const snapshot = JSON.parse(fs.readFileSync(path.join(backupFolder, backups()[0]), 'utf8'))
    check(JSON.stringify(JSON.parse(snapshot.data).projects[0].tasks) === JSON.stringify(moved), 'the backup holds the change')
  }
}

async function closeWithoutChanges() {
  console.log('# no changes: the window closes without a question')
  const before = readRow(db)
  const run = start()
  const id = await findWindow(60000)
  await waitForRow(db, 60000, (row) => row.updated !== before?.updated)
  // The page listens once the shell is up; until then the host closes the window itself, which is fine too.
  await sleep(2000)
  if (id) execFileSync(sendClose, [id])
  const exit = await waitForExit(run, 30000)
  check(exit && exit.code === 0, 'the program exits 0 at once', exit ?? run.stderr)
  check(backups().length === 1, 'no further backup', backups())
}

async function endBySignal() {
  console.log('# a log-out or shut-down: SIGTERM ends the program as a close without a question')
  const before = readRow(db)
  const run = start()
  const id = await findWindow(60000)
  check(id !== null, 'the window shows', run.stderr)
  await waitForRow(db, 60000, (row) => row.updated !== before?.updated)
  run.child.kill('SIGTERM')
  const exit = await waitForExit(run, 30000)
  check(exit && exit.code === 0, 'the program exits 0', exit ?? run.stderr)
  check(!fs.existsSync(`${db}-wal`), 'the database is closed: no log is left beside it', fs.readdirSync(path.dirname(db)))
  check(readRow(db) !== null, 'the row reads whole')
}

/** Whether the process still runs; one that ended but was never reaped (a zombie) does not. */
function running(pid) {
  let stat
  try {
    stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8')
  } catch {
    return false
  }
  return stat[stat.lastIndexOf(')') + 2] !== 'Z'
}
const titleField = '.task-sheet input[aria-label="Opgavens titel"]'
const unstoredLine = "Vestrand ended without storing the window's last changes"
const storedTitle = (db, id) =>
  JSON.parse(readRow(db)?.data ?? '{"projects":[]}').projects.flatMap((project) => project.tasks).find((task) => task.id === id)?.title

/**
 * Waits until what `finder` gives lies where it lay a painted frame earlier, so that a click measured now finds it: the
 * dashboard sizes its heading only once it has been laid out, and a panel slides in.
 */
const holdsStill = (app, finder, ms = 120000) =>
  waitFor(app, `new Promise((done) => {
    const at = () => JSON.stringify(${finder}?.getBoundingClientRect() ?? null)
    const before = at()
    requestAnimationFrame(() => requestAnimationFrame(() => done(before !== 'null' && at() === before)))
  })`, ms)

/** From the dashboard into the fixture's project, clicking its card once the card holds still. */
async function toProject(app) {
  await holdsStill(app, `[...document.querySelectorAll('.project-open')].find((el) => el.querySelector('.project-title')?.textContent.trim() === 'Harness-projekt')`, 180000)
  await openProject(app, 'Harness-projekt', 180000)
}

/** The caret at the end of the task's title in its panel, opening the panel first when it is closed. */
async function toTitleEnd(app, id) {
  if (!(await app.evaluate(`!!document.querySelector('${titleField}')`))) {
    await holdsStill(app, `document.querySelector('.react-flow__node-task[data-id="${id}"]')`)
    const point = await grip(app, id)
    await app.click(point.x, point.y)
    await waitFor(app, `!!document.querySelector('${titleField}')`)
  }
  await holdsStill(app, bySelector(titleField))
  await clickOn(app, bySelector(titleField))
  await waitFor(app, `document.activeElement === document.querySelector('${titleField}')`)
  await app.key('End')
}

async function endBySignalWhileTyping(workspaceText) {
  console.log('# SIGTERM right after letters typed at the end of a task’s title, without Enter')
  const app = await startInspected(program, path.join(root, 'typing'), workspaceText)
  let lock = null
  try {
    await toProject(app)
    const id = await cardId(app)
    const before = storedTitle(app.db, id)
    // A save that failed on another program's write lock and was then made good by the page's own retry is no
    // failure to report at the end.
    lock = await holdWriteLock(app.db)
    check(lock.held, 'another program holds the write lock', lock.output())
    await toTitleEnd(app, id)
    await typeAndSettle(app, ' x', 30)
    await app.key('Return')
    check(await waitFor(app, `!!document.querySelector('button.save-failure')`, 60000).then(() => true, () => false),
      'the title’s save fails while the lock is held')
    await lock.release()
    lock = null
    check(await until(60000, () => storedTitle(app.db, id) === `${before} x`), 'the page’s retry stores it once the lock is gone',
      storedTitle(app.db, id))

    await toTitleEnd(app, id)
    await typeAndSettle(app, 'yz', 30)
    // The web view's inspector server crashes the program's exit while a client is still connected.
    await app.inspector.close()
    app.run.child.kill('SIGTERM')
    const exit = await waitForExit(app.run, 60000)
    check(exit && exit.code === 0, 'the program exits 0', exit ?? app.run.stderr)
    check(storedTitle(app.db, id) === `${before} xyz`, 'the stored title ends with the letters typed last', storedTitle(app.db, id))
    check(!fs.existsSync(`${app.db}-wal`), 'the database is closed: no log is left beside it', fs.readdirSync(path.dirname(app.db)))
    check(!app.run.stderr.includes(unstoredLine), 'standard error says nothing of unstored changes', app.run.stderr)
  } finally {
    await lock?.release()
    void app.inspector.close()
    if (app.run.exit === null) await waitForExit(app.run, 1)
  }
}

async function endBySignalUnderAHeldLock(workspaceText) {
  console.log('# Ctrl+C in the terminal while another program holds the write lock: the program ends and says what it could not store')
  const app = await startInspected(program, path.join(root, 'locked'), workspaceText)
  let lock = null
  try {
    await toProject(app)
    const id = await cardId(app)
    const before = storedTitle(app.db, id)
    await toTitleEnd(app, id)
    await typeAndSettle(app, 'q', 30)
    lock = await holdWriteLock(app.db)
    check(lock.held, 'another program holds the write lock', lock.output())
    await app.inspector.close()
    // The terminal signals its whole process group, the page's process among them.
    const processes = processTree(app.run.child.pid)
    for (const { pid } of processes) process.kill(pid, 'SIGINT')
    const exit = await waitForExit(app.run, 60000)
    check(exit && exit.code === 0, 'the program exits 0', exit ?? app.run.stderr)
    check(await until(30000, () => !processes.some(({ pid }) => running(pid))), 'and its web view’s processes end with it',
      processes.filter(({ pid }) => running(pid)).map(({ name }) => name))
    const said = app.run.stderr.split('\n').filter((line) => line.startsWith(unstoredLine))
    check(said.length === 1 && said[0].endsWith('database is locked'), 'standard error says once that the window’s last changes were not stored, and why',
      app.run.stderr)
    check(storedTitle(app.db, id) === before, 'the row keeps the title as it was stored', storedTitle(app.db, id))
  } finally {
    await lock?.release()
    void app.inspector.close()
    if (app.run.exit === null) await waitForExit(app.run, 1)
  }
}

try {
  const seeded = await seedOnboarded(start, env, db)
  if (seeded) {
    await changeAndClose(seeded)
    await closeWithoutChanges()
    await endBySignal()
  }
  const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..')
  const { module: fixtures } = await runnerImport(path.join(repo, 'bench/real-window/fixtures.ts'))
  const workspace = JSON.parse(fixtures.workspaceTexts().small)
  workspace.settings.animations = false
  await endBySignalWhileTyping(JSON.stringify(workspace))
  await endBySignalUnderAHeldLock(JSON.stringify(workspace))
} finally {
  removeAll(root)
}
finish('save and close')
