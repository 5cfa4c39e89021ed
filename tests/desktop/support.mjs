// What the desktop drivers share: checks, a fresh set of folders per run, starting and stopping the
// program and reading its processes, reading its database row, finding its window and taking screenshots under Xvfb.
import { execFileSync, spawn } from 'node:child_process'
import fs from 'node:fs'
import net from 'node:net'
import path from 'node:path'

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

const ticksPerSecond = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100

let failures = 0

export function check(condition, what, detail) {
  if (condition) {
    console.log(`ok      ${what}`)
  } else {
    failures += 1
    console.log(`FAILED  ${what}${detail === undefined ? '' : `: ${typeof detail === 'string' ? detail : JSON.stringify(detail)}`}`)
  }
}

/** Prints the summary and ends the process with the outcome of every check. */
export function finish(what) {
  console.log(failures ? `${failures} check(s) failed` : `all ${what} checks passed`)
  process.exit(failures ? 1 : 0)
}

/** Whether this machine has a GPU the web process may draw with, as the program decides it: a render node it may open. */
export function hasGpuRenderNode() {
  const usable = (file) => {
    try {
      fs.accessSync(file, fs.constants.R_OK | fs.constants.W_OK)
      return true
    } catch {
      return false
    }
  }
  return fs.existsSync('/dev/dri') && fs.readdirSync('/dev/dri').some((name) => name.startsWith('renderD') && usable(path.join('/dev/dri', name)))
}

/** The environment of a run whose data, configuration, per-user data and cache folders all lie in `dir`. */
export function runEnv(dir) {
  fs.mkdirSync(dir, { recursive: true })
  const env = {
    ...process.env,
    VESTRAND_DATA_DIR: path.join(dir, 'data'),
    XDG_CONFIG_HOME: path.join(dir, 'config'),
    XDG_DATA_HOME: path.join(dir, 'xdg-data'),
    XDG_CACHE_HOME: path.join(dir, 'cache'),
  }
  return { dir, env, db: path.join(env.VESTRAND_DATA_DIR, 'vestrand.sqlite') }
}

/**
 * A loopback address for a program's inspector server, on a port the system has just reported free: a port made from
 * the process id can be the one a test of another checkout running at the same time already serves on.
 */
export async function freeAddress() {
  const server = net.createServer()
  await new Promise((resolve, reject) => {
    server.once('error', reject)
    server.listen(0, '127.0.0.1', resolve)
  })
  const { port } = server.address()
  await new Promise((resolve) => server.close(resolve))
  return `127.0.0.1:${port}`
}

/**
 * Throws when the program could not serve its inspector at `address`: whatever answers there is another program's
 * page. The web view reports this on the program's error output as it starts, before its window shows.
 */
export function checkInspectorServed(run, address) {
  if (run.stderr.includes(`Failed to start remote inspector HTTP server on ${address}`)) {
    throw new Error(`the program could not serve its inspector on ${address}:\n${run.stderr.slice(-2000)}`)
  }
}

export function start(program, env, cwd) {
  const child = spawn(program, [], { env, cwd, stdio: ['ignore', 'ignore', 'pipe'] })
  const run = { child, startedAt: Date.now(), stderr: '', exit: null }
  child.stderr.on('data', (chunk) => (run.stderr += chunk))
  run.exited = new Promise((resolve) => child.on('exit', (code, signal) => resolve((run.exit = { code, signal }))))
  return run
}

/** The exit, or null when the program is still running after `ms` (it is then killed unless told otherwise). */
export async function waitForExit(run, ms, killOnTimeout = true) {
  const result = await Promise.race([run.exited, sleep(ms).then(() => null)])
  if (!result && killOnTimeout) run.child.kill('SIGKILL')
  return result
}

export async function stop(run) {
  run.child.kill('SIGTERM')
  return waitForExit(run, 5000)
}

export function sql(db, query) {
  return execFileSync('sqlite3', ['-json', db, query], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] }).trim()
}

export function readRow(db) {
  if (!fs.existsSync(db)) return null
  try {
    const out = sql(db, 'SELECT data, updated FROM workspace WHERE id=1')
    return out ? JSON.parse(out)[0] : null
  } catch {
    return null // the table may not exist yet
  }
}

export async function waitForRow(db, ms, accept = () => true) {
  const until = Date.now() + ms
  while (Date.now() < until) {
    const row = readRow(db)
    if (row && accept(row)) return row
    await sleep(25)
  }
  return null
}

/** Whether `test()` holds within `ms`, asked every 100 ms. */
export async function until(ms, test) {
  const end = Date.now() + ms
  while (Date.now() < end) {
    if (test()) return true
    await sleep(100)
  }
  return test()
}

/** Another program's session that takes the database's write lock and keeps it until `release`. */
export async function holdWriteLock(db) {
  const session = spawn('sqlite3', [db], { stdio: ['pipe', 'pipe', 'pipe'] })
  let out = ''
  session.stdout.on('data', (chunk) => (out += chunk))
  session.stderr.on('data', (chunk) => (out += chunk))
  session.stdin.write("BEGIN IMMEDIATE;\nSELECT 'held';\n")
  const held = await until(30000, () => out.includes('held'))
  return {
    held,
    output: () => out,
    release() {
      session.stdin.end('COMMIT;\n')
      return new Promise((done) => session.on('exit', done))
    },
  }
}

/** A table with the one workspace row the program reads, written before it starts. */
export function seedRow(env, db, data, updated = 1234) {
  fs.mkdirSync(env.VESTRAND_DATA_DIR, { recursive: true })
  const text = (typeof data === 'string' ? data : JSON.stringify(data)).replaceAll("'", "''")
  execFileSync('sqlite3', [db,
    'CREATE TABLE workspace(id INTEGER PRIMARY KEY CHECK(id=1),data TEXT NOT NULL,updated INTEGER NOT NULL);' +
    `INSERT INTO workspace VALUES(1, '${text}', ${updated});`])
}

/**
 * A workspace the program itself wrote, marked as onboarded, without animations: a first run of `startRun()` stores
 * it, and the data folder is made anew holding just that row.
 */
export async function seedOnboarded(startRun, env, db) {
  const run = startRun()
  const first = await waitForRow(db, 60000)
  await stop(run)
  check(first !== null, 'a first start stored the default workspace', run.stderr)
  if (!first) return null
  const workspace = JSON.parse(first.data)
  workspace.settings = { ...workspace.settings, onboarded: true, animations: false }
  fs.rmSync(env.VESTRAND_DATA_DIR, { recursive: true, force: true })
  seedRow(env, db, workspace)
  return workspace
}

/** The first visible window with exactly this title; GTK's hidden leader window has the same one. */
export async function findWindow(ms, title = 'Vestrand') {
  const until = Date.now() + ms
  while (Date.now() < until) {
    try {
      const ids = execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`], { encoding: 'utf8' })
        .trim()
        .split('\n')
        .filter(Boolean)
      if (ids.length) return ids[0]
    } catch {}
    await sleep(50)
  }
  return null
}

export function screenshot(file) {
  execFileSync('import', ['-window', 'root', file])
  return file
}

/**
 * Every file below `dir`, as paths relative to it. The web view's helper processes can outlive the program for a moment
 * and remove a journal between the listing and the look at it: such a file is no longer there.
 */
export function filesBelow(dir) {
  if (!fs.existsSync(dir)) return []
  return fs.readdirSync(dir, { recursive: true }).filter((name) => fs.statSync(path.join(dir, name), { throwIfNoEntry: false })?.isFile())
}

/** Removes a test's folders; the web view's helper processes may still be writing their shader cache for a moment. */
export function removeAll(root) {
  try {
    fs.rmSync(root, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 })
  } catch (error) {
    console.log(`        left behind: ${root} (${error.code})`)
  }
}

/** The process and every process below it, each with its name, CPU milliseconds so far and resident memory. */
export function processTree(rootPid) {
  const all = []
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8')
      const close = stat.lastIndexOf(')')
      const fields = stat.slice(close + 2).split(' ')
      const status = fs.readFileSync(`/proc/${entry}/status`, 'utf8')
      all.push({
        pid: Number(entry),
        ppid: Number(fields[1]),
        name: stat.slice(stat.indexOf('(') + 1, close),
        cpuMs: ((Number(fields[11]) + Number(fields[12])) * 1000) / ticksPerSecond,
        rssMb: Number(status.match(/VmRSS:\s+(\d+)/)?.[1] ?? 0) / 1024,
      })
    } catch {}
  }
  const found = all.filter((p) => p.pid === rootPid)
  for (let i = 0; i < found.length; i++) found.push(...all.filter((p) => p.ppid === found[i].pid))
  return found
}
