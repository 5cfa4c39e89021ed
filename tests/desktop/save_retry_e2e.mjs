// A save that fails while another program holds the database's write lock, in the real program: with the task panel
// open, a letter typed into the description while the lock is held past the host's busy timeout shows the failure
// in the panel's header, and once the lock is gone the edit reaches the row by itself, with nothing pressed.
//   node --experimental-websocket save_retry_e2e.mjs <real program> <output folder>
// Runs under xvfb-run (registered by real_interface.cmake); the program must embed a current dist/.
import { spawn } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { runnerImport } from 'vite'
import { startProgram } from '../../bench/real-window/programs.mjs'
import { cardId, openDescription, openProject, waitFor } from '../../bench/real-window/steps.mjs'
import { check, finish, readRow, removeAll, screenshot, sleep, until } from './support.mjs'

const [program, outDir] = process.argv.slice(2)
if (!program || !outDir) {
  console.error('usage: node --experimental-websocket save_retry_e2e.mjs <real program> <output folder>')
  process.exit(2)
}
fs.mkdirSync(outDir, { recursive: true })
const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..')
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-save-retry-'))
const description = 'textarea[placeholder="Hvad skal der ske?"]'
const header = `document.querySelector('.task-sheet [data-slot=sheet-description]')`
const failure = `document.querySelector('.task-sheet button.save-failure')`

/** Another program's session that takes the write lock and keeps it until `release`. */
async function holdWriteLock(db) {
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

const storedDescription = (db, id) => JSON.parse(readRow(db)?.data ?? '{"projects":[]}').projects[0]?.tasks.find((task) => task.id === id)?.description

const { module: fixtures } = await runnerImport(path.join(repo, 'bench/real-window/fixtures.ts'))
const workspace = JSON.parse(fixtures.workspaceTexts().small)
workspace.settings.animations = false
const app = await startProgram(program, path.join(root, 'run'), JSON.stringify(workspace))
let lock = null
try {
  await openProject(app, 'Harness-projekt')
  const id = await cardId(app)
  await openDescription(app, id)
  const before = await app.evaluate(`document.querySelector('${description}').value`)
  check((await app.evaluate(`${header}.textContent`)) === 'OPGAVEDETALJER · GEMMES AUTOMATISK', 'the open panel says its edits are saved as made')

  lock = await holdWriteLock(app.db)
  check(lock.held, 'another program holds the write lock', lock.output())
  const heldAt = Date.now()
  await app.type('q')
  const shown = await waitFor(app, `!!${failure}`, 60000).then(() => true, () => false)
  console.log(`        failure shown after ${Date.now() - heldAt} ms`)
  const shot = screenshot(path.join(outDir, 'desktop-save-failed-panel.png'))
  console.log(`        screenshot: ${shot}`)
  check(shown, 'the panel’s header shows the failure while the lock is held', await app.evaluate(`${header}.textContent`))
  check(shown && (await app.evaluate(`${failure}.textContent`)) === 'Gemning fejlede · prøv igen', 'in the top bar’s words')
  // Nothing lies over it: the panel covers the top bar, not its own header.
  check(shown && (await app.evaluate(`(() => {
    const button = ${failure}
    const box = button.getBoundingClientRect()
    return button.contains(document.elementFromPoint(box.x + box.width / 2, box.y + box.height / 2))
  })()`)), 'and is in view')
  check(storedDescription(app.db, id) === before, 'the row keeps the text before the letter meanwhile')

  // Held 12 s in all, as long as a backup or another tool may hold it: more than one try fails before it goes.
  await sleep(Math.max(0, heldAt + 12000 - Date.now()))
  await lock.release()
  lock = null
  const releasedAt = Date.now()
  const stored = await until(60000, () => storedDescription(app.db, id) === `${before}q`)
  console.log(`        stored ${Date.now() - releasedAt} ms after the lock was released`)
  check(stored, 'once the lock is gone the letter reaches the row by itself', storedDescription(app.db, id))
  const mended = await waitFor(app, `${header}.textContent === 'OPGAVEDETALJER · GEMMES AUTOMATISK'`, 30000).then(() => true, () => false)
  check(mended, 'and the header says again that edits are saved as made')
} finally {
  await lock?.release()
  await app.close()
  removeAll(root)
}
finish('save retry')
