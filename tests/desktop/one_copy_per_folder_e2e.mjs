// One program per data folder, under Xvfb: a second start on the folder of a running program ends with exit code
// 101 and a line on standard error, and brings the running window forward (here: maps it again after the test
// unmapped it); it never writes, even after the folder's lock file was deleted and replaced by a link. A start on
// another folder runs alongside, lock files that are links are never followed, a start on a second folder whose
// database is a symbolic or a hard link to the first's is refused in the same way while the first program goes on
// saving, and a start after the first program was killed with SIGKILL takes the folder over. Time limits are
// generous for busy machines.
//   node one_copy_per_folder_e2e.mjs <real program>
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import {
  check, findWindow, finish, readRow, removeAll, runEnv, seedOnboarded, sleep, start, stop, until, waitForExit, waitForRow,
} from './support.mjs'

const [program] = process.argv.slice(2)
if (!program) {
  console.error('usage: node one_copy_per_folder_e2e.mjs <real program>')
  process.exit(2)
}
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-one-copy-'))
const { env, db } = runEnv(path.join(root, 'first'))
const other = runEnv(path.join(root, 'other'))
const dangling = runEnv(path.join(root, 'dangling'))

const visible = (id) => {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Vestrand$'], { encoding: 'utf8' }).split('\n').includes(id)
  } catch {
    return false
  }
}

/** The row once it has stayed the same for 2 s: the first program has done its start-up saves. */
async function settledRow(ms) {
  const end = Date.now() + ms
  let last = readRow(db)
  let since = Date.now()
  while (Date.now() < end) {
    await sleep(250)
    const now = readRow(db)
    if (now?.updated !== last?.updated) [last, since] = [now, Date.now()]
    else if (last && Date.now() - since >= 2000) return last
  }
  return null
}

const xdo = (...args) => execFileSync('xdotool', args.map(String))
const geometry = (id) =>
  Object.fromEntries(xdo('getwindowgeometry', '--shell', id).toString().trim().split('\n').map((line) => line.split('=')).map(([k, v]) => [k, Number(v)]))

/** Opens the project through the command palette, as a person does, until the row shows it was opened (a save). */
async function openProjectBySearch(id, project) {
  const g = geometry(id)
  for (let attempt = 0; attempt < 4; attempt++) {
    xdo('mousemove', '--sync', g.X + g.WIDTH / 2, g.Y + g.HEIGHT / 2)
    xdo('key', '--clearmodifiers', 'Escape')
    await sleep(300)
    xdo('key', '--clearmodifiers', 'ctrl+k')
    await sleep(1000)
    xdo('type', '--delay', '30', `projekt ${project.id}`)
    await sleep(1000)
    xdo('key', '--clearmodifiers', 'Return')
    const row = await waitForRow(db, 15000, (candidate) => JSON.parse(candidate.data).projects[0].lastOpened !== project.lastOpened)
    if (row) return row
  }
  return null
}

const runs = []
try {
  const seeded = await seedOnboarded(() => start(program, env), env, db)
  const first = start(program, env)
  runs.push(first)
  const id = await findWindow(60000)
  let stored = (await waitForRow(db, 60000, (row) => row.updated !== 1234)) && (await settledRow(60000))
  check(id !== null && stored !== null, 'the first program shows its window and stores its workspace', first.stderr)
  if (id && stored) {
    execFileSync('xdotool', ['windowunmap', '--sync', id])
    const second = start(program, env)
    runs.push(second)
    const exit = await waitForExit(second, 60000)
    check(exit?.code === 101, 'a second start on the same folder exits with 101', exit ?? 'still running')
    check(/data folder .* is in use by another running Vestrand/.test(second.stderr), 'and says on standard error that the folder is in use',
      second.stderr)
    check(await until(30000, () => visible(id)), 'the running window is brought forward')
    check(first.exit === null, 'the first program keeps running', first.exit)
    const after = readRow(db)
    check(after?.updated === stored.updated && after?.data === stored.data, 'the stored row is untouched by the second start')

    // Lock files that are links are never followed: one to the running program's lock file blocks nothing, and a
    // dangling one makes no file where it points.
    const lockFile = path.join(env.VESTRAND_DATA_DIR, 'vestrand.lock')
    const outside = path.join(root, 'outside.lock')
    for (const [run, target] of [[other, lockFile], [dangling, outside]]) {
      fs.mkdirSync(run.env.VESTRAND_DATA_DIR, { recursive: true })
      fs.symlinkSync(target, path.join(run.env.VESTRAND_DATA_DIR, 'vestrand.lock'))
    }
    const beside = start(program, other.env)
    const lone = start(program, dangling.env)
    runs.push(beside, lone)
    const besideRow = await waitForRow(other.db, 60000)
    check(besideRow !== null && beside.exit === null, 'a program on another data folder runs alongside, its lock file a link to the first\'s',
      beside.stderr)
    const loneRow = await waitForRow(dangling.db, 60000)
    check(loneRow !== null && lone.exit === null, 'a program whose lock file is a dangling link runs', lone.stderr)
    check(!fs.existsSync(outside), 'and makes no file where the link points')
    await stop(beside)
    await stop(lone)

    // The lock file deleted and replaced by a link while the first program runs: the folder is still its own.
    fs.rmSync(lockFile)
    fs.writeFileSync(path.join(root, 'elsewhere.lock'), '')
    fs.symlinkSync(path.join(root, 'elsewhere.lock'), lockFile)
    execFileSync('xdotool', ['windowunmap', '--sync', id])
    const third = start(program, env)
    runs.push(third)
    const thirdExit = await waitForExit(third, 60000)
    check(thirdExit?.code === 101, 'with its lock file deleted and replaced by a link, a start on the folder still exits with 101',
      thirdExit ?? 'still running')
    check(await until(30000, () => visible(id)), 'and brings the running window forward')
    const untouched = readRow(db)
    check(untouched?.updated === stored.updated && untouched?.data === stored.data, 'the stored row is untouched by that start')

    // The database linked into a second data folder: the file is the running program's, whichever path reaches it.
    for (const [what, link] of [['a symbolic link', fs.symlinkSync], ['a hard link', fs.linkSync]]) {
      const linked = runEnv(path.join(root, `linked by ${what}`))
      fs.mkdirSync(linked.env.VESTRAND_DATA_DIR, { recursive: true })
      link(db, linked.db)
      execFileSync('xdotool', ['windowunmap', '--sync', id])
      const run = start(program, linked.env)
      runs.push(run)
      const exit = await waitForExit(run, 60000)
      check(exit?.code === 101, `a start on a second folder whose database is ${what} to the first's exits with 101`,
        exit ?? 'still running')
      check(/database .* is in use by another running Vestrand/.test(run.stderr), 'and says on standard error that the database is in use',
        run.stderr)
      check(await until(30000, () => visible(id)), 'and brings the running window forward')
      check(!fs.existsSync(`${linked.db}-wal`), 'it makes no log of its own beside the link')
      const row = readRow(db)
      check(row?.updated === stored.updated && row?.data === stored.data, 'the stored row is untouched by that start')
    }
    // A database that is a link to nothing: the start is refused rather than make a file where the link points.
    const broken = runEnv(path.join(root, 'linked to nothing'))
    fs.mkdirSync(broken.env.VESTRAND_DATA_DIR, { recursive: true })
    fs.symlinkSync(path.join(root, 'nowhere', 'vestrand.sqlite'), broken.db)
    const refused = start(program, broken.env)
    runs.push(refused)
    const refusedExit = await waitForExit(refused, 60000)
    check(refusedExit?.code === 101 && /is a link to .* which does not exist/.test(refused.stderr),
      'a start whose database is a link to nothing exits with 101 and says so', refusedExit ?? refused.stderr)
    check(!fs.existsSync(path.join(root, 'nowhere')), 'and makes nothing where the link points')
    check(first.exit === null, 'the first program keeps running', first.exit)
    const saved = seeded && (await openProjectBySearch(id, seeded.projects[0]))
    check(saved !== null, 'and still saves: opening its project by the palette reaches its database')
    stored = (await settledRow(60000)) ?? stored

    first.child.kill('SIGKILL')
    await waitForExit(first, 30000)
    const next = start(program, env)
    runs.push(next)
    const taken = await findWindow(60000)
    await sleep(3000)
    check(taken !== null && next.exit === null, 'a start after the first program was killed takes the folder over', next.exit ?? next.stderr)
    check(!/in use/.test(next.stderr), 'without a word about the folder being in use', next.stderr)
    check(readRow(db)?.data === stored.data, 'and finds the stored workspace as it was')
  }
} finally {
  for (const run of runs) if (run.exit === null) run.child.kill('SIGKILL')
  await sleep(500)
  removeAll(root)
}
finish('one copy per folder')
