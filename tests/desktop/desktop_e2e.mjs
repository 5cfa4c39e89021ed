// End-to-end test of the desktop program under Xvfb (run through run_desktop_e2e.sh by CTest).
// Time limits are generous for busy machines; an unloaded run takes about 20 s.
//   node desktop_e2e.mjs <probe program> <real program> <dist folder> <output folder> <send-close program>
// The probe program is the real program built around a small test page instead of the interface.
import { execFileSync } from 'node:child_process'
import { createHash } from 'node:crypto'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { check, filesBelow, findWindow, finish, readRow, removeAll, runEnv, screenshot as shoot, seedRow, sleep, sql, start, waitForExit, waitForRow } from './support.mjs'

const [probeProgram, realProgram, distDir, outDir, sendClose] = process.argv.slice(2)
if (!probeProgram || !realProgram || !distDir || !outDir || !sendClose) {
  console.error('usage: node desktop_e2e.mjs <probe program> <real program> <dist folder> <output folder> <send-close program>')
  process.exit(2)
}
fs.mkdirSync(outDir, { recursive: true })
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-desktop-'))

// The desktop's default browser for this run: it writes each argument it gets on a line of its own.
function fakeBrowser(dir) {
  const apps = path.join(dir, 'xdg-data', 'applications')
  fs.mkdirSync(apps, { recursive: true })
  fs.mkdirSync(path.join(dir, 'config'), { recursive: true })
  const script = path.join(dir, 'browser.sh')
  fs.writeFileSync(script, `#!/bin/sh\nfor a in "$@"; do printf '%s\\n' "$a"; done >> "${path.join(dir, 'browser.log')}"\n`, { mode: 0o755 })
  fs.writeFileSync(path.join(apps, 'probe-browser.desktop'),
    `[Desktop Entry]\nType=Application\nName=Probe browser\nExec=${script} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`)
  fs.writeFileSync(path.join(dir, 'config', 'mimeapps.list'),
    '[Default Applications]\nx-scheme-handler/http=probe-browser.desktop\nx-scheme-handler/https=probe-browser.desktop\n')
}

// A fresh data, configuration and web-view folder for one run.
function freshRun(name) {
  const dir = path.join(root, name)
  fakeBrowser(dir)
  return runEnv(dir)
}

function geometry(id) {
  const text = execFileSync('xdotool', ['getwindowgeometry', '--shell', id], { encoding: 'utf8' })
  return Object.fromEntries(text.trim().split('\n').map((line) => line.split('=')).map(([k, v]) => [k, Number(v)]))
}

function screenshot(file) {
  console.log(`        screenshot: ${shoot(file)}`)
}

const expectedPolicy = (scriptHashes) =>
  "default-src 'self'; connect-src vestrand-ipc: http://vestrand-ipc.localhost vestrand://localhost/ipc/save_workspace; " +
  "img-src 'self' asset: http://vestrand-asset.localhost blob: data:; style-src 'self' 'unsafe-inline'; " +
  `font-src 'self'; script-src 'self'${scriptHashes.map((h) => ` ${h}`).join('')}; object-src 'none'; form-action 'none'`

const scriptHash = (file) => `'sha256-${createHash('sha256').update(fs.readFileSync(file)).digest('base64')}'`

// 1. The probe page: served from the table under the policy, calls the bridge, saves, closes.
async function probeRun() {
  console.log('# probe page on a fresh data folder')
  const { env, db, dir } = freshRun('probe')
  const run = start(probeProgram, env, dir)
  // The probe's report is the row whose `probe` is an object; its checks of the change save write rows before it.
  const row = await waitForRow(db, 45000, (candidate) => typeof JSON.parse(candidate.data).probe === 'object')
  check(row !== null, 'the probe saved a workspace through save_workspace', run.stderr)
  if (!row) return run.child.kill('SIGKILL')
  const probe = JSON.parse(row.data).probe
  console.log(`        start-up, exec to first bridge call: ${probe.firstCallAt - run.startedAt} ms`)
  console.log(`        start-up, exec to first saved row: ${row.updated - run.startedAt} ms`)
  check(probe.href === 'vestrand://localhost/index.html', 'page served on the application scheme', probe.href)
  check(probe.desktop && probe.frozen, 'the bridge object is present and frozen')
  check(probe.load.ok && probe.load.value === null, 'load_workspace answers null on a fresh folder', probe.load)
  check(probe.secureContext && probe.randomUUID, 'secure context with crypto.randomUUID')
  check(probe.inlineScriptRan === false, 'an injected inline script is refused')
  check(probe.evalRan === false, 'eval is refused')
  check(probe.inlineStyleApplied, 'an inline style attribute is applied')
  check(!probe.foreignFetch.ok, 'a fetch to another origin is refused')
  const probeScript = path.join(path.dirname(new URL(import.meta.url).pathname), 'probe', 'assets', 'probe.js')
  const policies = [...new Set(probe.violations.map((v) => v.policy))]
  check(
    policies.length === 1 && policies[0] === expectedPolicy([scriptHash(probeScript)]),
    'the document policy is the seven directives with the script hash added',
    policies,
  )
  const r = probe.rejections
  check(!r.unknown.ok && r.unknown.error === 'command load_workspaces not found' && r.unknown.type === 'string',
    'unknown command rejects with a plain string', r.unknown)
  check(!r.notGranted.ok && r.notGranted.error === 'command window_set_title not found', 'a window command the platform does not offer is refused', r.notGranted)
  check(!r.forbiddenPath.ok && r.forbiddenPath.error === 'forbidden path: /tmp/vestrand-probe-forbidden',
    'file_write outside picked paths refused', r.forbiddenPath)
  check(!fs.existsSync('/tmp/vestrand-probe-forbidden'), 'nothing was written to the forbidden path')
  check(!r.zoomRange.ok, 'zoom outside 0.75 to 1.5 refused', r.zoomRange)
  check(!r.badArgument.ok, 'save_workspace without data refused', r.badArgument)
  const p = probe.posted
  check(!p.invalid.ok && p.invalid.error === 'Unsupported workspace schema' && p.invalid.type === 'string',
    'a save refused by the host rejects with its plain error string', p.invalid)
  check(!p.empty.ok && p.empty.type === 'string' && p.empty.error.length > 0, 'an empty save is refused with the reader\'s text', p.empty)
  check(p.put.ok && p.put.value.status === 403 && p.put.value.text === 'PUT vestrand://localhost/ipc/save_workspace not allowed',
    'the save address refuses other methods', p.put)
  check(!p.otherAddress.ok && probe.violations.some((v) => v.directive === 'connect-src'),
    'the policy refuses a request to any other address of the scheme', [p.otherAddress, probe.violations])
  const c = probe.changed
  check(c.named.ok && c.change.ok && c.stored, 'a save carrying only its change to the named save before it stores the whole changed text', c)
  check(!c.stale.ok && c.stale.error === 'base text not held', 'a change to a text no longer stored is refused with its own text', c.stale)
  check(probe.zoom.ok && probe.alertReturned && probe.confirmAnswer === false, 'zoom set; alert and confirm show nothing')
  check(probe.openedView === null && probe.stayed, 'no second web view, and the page never navigates away')

  const id = await findWindow(20000)
  check(id !== null, 'the window titled "Vestrand" is shown')
  if (id) {
    const g = geometry(id)
    check(g.WIDTH === 1440 && g.HEIGHT === 940, 'first start opens 1440 x 940', g)
    check(g.X === (1920 - 1440) / 2 && g.Y === (1080 - 940) / 2, 'first start is centred', g)
  }
  const dialog = await findWindow(30000, 'Gem som')
  check(dialog !== null, 'the page opened the native save dialog')
  if (dialog) {
    await sleep(800)
    screenshot(path.join(outDir, 'desktop-save-dialog.png'))
    execFileSync('xdotool', ['windowfocus', '--sync', dialog])
    execFileSync('xdotool', ['key', '--clearmodifiers', 'Return'])
  }
  const folderDialog = await findWindow(30000, 'Vælg mappe')
  check(folderDialog !== null, 'the page opened the native folder picker')
  if (folderDialog) {
    await sleep(500)
    screenshot(path.join(outDir, 'desktop-folder-dialog.png'))
    execFileSync('xdotool', ['windowfocus', '--sync', folderDialog])
    execFileSync('xdotool', ['key', '--clearmodifiers', 'Return'])
  }
  const exported = await waitForRow(db, 30000, (r) => JSON.parse(r.data).probe.export?.folder)
  const result = exported && JSON.parse(exported.data).probe.export
  const target = path.join(dir, 'probe-export.vestrand-projekt')
  check(result && result.picked.value === target, 'the save dialog answers the chosen path', result)
  check(result && result.write?.ok && fs.existsSync(target) && fs.readFileSync(target, 'utf8') === 'Vestrand ok',
    'file_write writes the picked path', result)
  check(result && result.sibling?.error === `forbidden path: ${result.siblingPath}` && !fs.existsSync(result.siblingPath),
    'a sibling of the picked path stays forbidden', result?.sibling)
  check(result && result.folder?.value === dir && result.inFolder?.ok &&
    fs.readFileSync(path.join(dir, 'in-folder.txt'), 'utf8') === 'inside',
    'the folder picker answers the folder, and files inside it become writable', result && [result.folder, result.inFolder])
  const log = path.join(dir, 'browser.log')
  const readLog = () => (fs.existsSync(log) ? fs.readFileSync(log, 'utf8').split('\n').filter(Boolean).sort() : [])
  if (id) {
    const g = geometry(id)
    execFileSync('xdotool', ['mousemove', '--sync', String(g.X + g.WIDTH - 120), String(g.Y + g.HEIGHT - 30), 'click', '1'])
  }
  for (let i = 0; i < 200 && readLog().length < 2; i++) await sleep(50)
  const opened = readLog()
  check(opened.length === 2 && opened[0] === 'https://example.com/away' &&
    opened[1] === 'https://example.com/task?id=7&x=$(touch%20/tmp/vestrand-probe-shell)',
    'web links go to the default browser, one argument each', opened)
  check(!fs.existsSync('/tmp/vestrand-probe-shell'), 'no shell ever sees the link')
  if (id) {
    await sleep(500)
    screenshot(path.join(outDir, 'desktop-probe.png'))
    execFileSync('xdotool', ['windowsize', '--sync', id, '1000', '700'])
    await sleep(300)
    execFileSync(sendClose, [id])
  }
  const exit = await waitForExit(run, 30000)
  check(exit && exit.code === 0, 'the page took the close request and closed with window_destroy', exit)
  const after = readRow(db)
  check(after && JSON.parse(after.data).probe.closeRequested === true, 'the close request reached the page first')
  const stateFile = path.join(dir, 'config', 'dk.vestrand.app', 'window-state.json')
  const state = fs.existsSync(stateFile) ? JSON.parse(fs.readFileSync(stateFile, 'utf8')).main : null
  check(state && state.width === 1000 && state.height === 700, 'window state remembered on close', state)
  const webStorage = filesBelow(path.join(env.VESTRAND_DATA_DIR, 'webview'))
  const elsewhere = filesBelow(path.join(env.XDG_DATA_HOME, 'dk.vestrand.app'))
  check(probe.localStorage === 'kept' && webStorage.some((f) => f.includes('localstorage')) && elsewhere.length === 0,
    'the web view keeps its storage in the data folder', { localStorage: probe.localStorage, webStorage, elsewhere })

  // A second start restores the remembered size.
  const again = start(probeProgram, env)
  const id2 = await findWindow(30000)
  const g2 = id2 && geometry(id2)
  check(g2 && g2.WIDTH === 1000 && g2.HEIGHT === 700, 'second start restores the remembered size', g2)
  again.child.kill('SIGTERM')
  await waitForExit(again, 5000)
}

// Every process below `pid` (the web view's helpers run as its descendants).
function descendants(pid) {
  const parents = new Map()
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8')
      const comm = stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')'))
      const ppid = Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1])
      parents.set(Number(entry), { ppid, comm })
    } catch {}
  }
  const found = []
  const walk = (parent) => {
    for (const [child, info] of parents) {
      if (info.ppid === parent) {
        found.push({ pid: child, comm: info.comm })
        walk(child)
      }
    }
  }
  walk(pid)
  return found
}

// 2. With its web process gone the page cannot answer, so the close request goes through.
async function crashedPageRun() {
  console.log('# close after the web process has crashed')
  const { env, dir, db } = freshRun('crash')
  const run = start(probeProgram, env, dir)
  const dialog = await findWindow(45000, 'Gem som') // the page listens for close requests by now
  if (dialog) {
    execFileSync('xdotool', ['windowfocus', '--sync', dialog])
    execFileSync('xdotool', ['key', '--clearmodifiers', 'Escape'])
  }
  const picker = await findWindow(30000, 'Vælg mappe')
  if (picker) {
    execFileSync('xdotool', ['windowfocus', '--sync', picker])
    execFileSync('xdotool', ['key', '--clearmodifiers', 'Escape'])
  }
  const cancelled = await waitForRow(db, 30000, (r) => JSON.parse(r.data).probe.export?.folder)
  const picked = cancelled && JSON.parse(cancelled.data).probe.export.picked
  check(picked && picked.ok && picked.value === null, 'a cancelled save dialog answers null', picked)
  const id = await findWindow(10000)
  const web = descendants(run.child.pid).filter((p) => p.comm.startsWith('WebKitWebProces'))
  check(id && web.length > 0, 'the window and its web process are found', web)
  // Started afresh under its own pid with WebKit on the system allocator, which keeps a large save's memory.
  const allocator = [run.child.pid, ...web.map((p) => p.pid)].map((pid) =>
    fs.readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes('Malloc=1'))
  check(allocator.length > 1 && allocator.every(Boolean), 'the program and its web process run on the system allocator', allocator)
  const name = fs.readFileSync(`/proc/${run.child.pid}/comm`, 'utf8').trim()
  check(name === path.basename(probeProgram).slice(0, 15), 'the program keeps its process name', name)
  for (const p of web) process.kill(p.pid, 'SIGKILL')
  // The view learns of the crash asynchronously; like a user, press close again until it goes.
  let exit = null
  for (let attempt = 0; id && !exit && attempt < 20; attempt++) {
    execFileSync(sendClose, [id])
    exit = await waitForExit(run, 1000, false)
  }
  if (!exit) run.child.kill('SIGKILL')
  check(exit && exit.code === 0, 'the window closes although the page cannot answer', exit)
  const row = readRow(db)
  // The window loads its page again; only that new page may have been asked, never the dead one.
  const asked = row && JSON.parse(row.data).probe
  check(asked && (!asked.closeRequested || asked.reloaded === true), 'the dead page was not asked', asked)
}

// A database whose row a start must refuse to read; returns the row as stored.
function seedInvalidRow(env, db) {
  seedRow(env, db, '{"schemaVersion":2, "projects":[], "settings":{}}  ')
  return sql(db, 'SELECT hex(data), updated FROM workspace')
}

// 3. A stored row that fails validation is left exactly as it was.
async function invalidRowRun() {
  console.log('# stored row that fails validation')
  const { env, db } = freshRun('invalid-row')
  const before = seedInvalidRow(env, db)
  const run = start(probeProgram, env)
  const exit = await waitForExit(run, 45000)
  check(exit && exit.code === 0, 'the page read the refusal and closed', exit ?? run.stderr)
  check(sql(db, 'SELECT hex(data), updated FROM workspace') === before, 'the row is byte-for-byte unchanged')
}

// 4. A data folder that cannot be created ends the start without any question.
async function unwritableRun() {
  console.log('# data folder that cannot be created')
  const { env, dir } = freshRun('unwritable')
  fs.writeFileSync(path.join(dir, 'not-a-folder'), '')
  env.VESTRAND_DATA_DIR = path.join(dir, 'not-a-folder', 'data')
  const run = start(realProgram, env)
  const exit = await waitForExit(run, 30000)
  check(exit && exit.code !== 0 && exit.code !== null, 'the program exits non-zero at once', exit)
  check(run.stderr.includes('error while running setup hook'), 'the setup error goes to the standard error stream', run.stderr)
}

// 5. The real program with the interface of dist/: the row holds the workspace it saves at start, and
// a row it cannot read stays as it was. Runs once the interface's start-up screen is built.
async function realRun() {
  console.log('# the program with the interface build')
  const assets = path.join(distDir, 'assets')
  const bundle = fs.existsSync(assets)
    ? fs.readdirSync(assets).filter((f) => f.endsWith('.js')).map((f) => fs.readFileSync(path.join(assets, f), 'utf8')).join('\n')
    : ''
  if (!bundle.includes('__VESTRAND__') || !bundle.includes('Data kunne ikke ')) {
    console.log('skipped the interface does not load its workspace through the desktop bridge yet')
    return
  }
  const { env, db } = freshRun('real')
  const run = start(realProgram, env)
  const row = await waitForRow(db, 60000)
  check(row !== null, 'the interface saved its workspace at start', run.stderr)
  if (row) {
    console.log(`        start-up, exec to first saved row: ${row.updated - run.startedAt} ms`)
    const workspace = JSON.parse(row.data)
    check(workspace.schemaVersion === 1 && Array.isArray(workspace.projects) && workspace.projects.length > 0,
      'the row holds the default workspace with its sample project')
  }
  await sleep(5000) // the start-up screen stays at least 1250 ms before the intro
  screenshot(path.join(outDir, 'desktop-interface.png'))
  run.child.kill('SIGTERM')
  await waitForExit(run, 5000)

  const invalid = freshRun('real-invalid-row')
  const before = seedInvalidRow(invalid.env, invalid.db)
  const refused = start(realProgram, invalid.env)
  await findWindow(30000)
  await sleep(8000)
  screenshot(path.join(outDir, 'desktop-interface-refused.png'))
  refused.child.kill('SIGTERM')
  await waitForExit(refused, 5000)
  check(sql(invalid.db, 'SELECT hex(data), updated FROM workspace') === before,
    'the interface leaves a row it cannot read byte-for-byte unchanged')
}

try {
  await probeRun()
  await crashedPageRun()
  await invalidRowRun()
  await unwritableRun()
  await realRun()
} finally {
  removeAll(root)
}
finish('desktop')
