// A save that fails while another program holds the database's write lock, in the real program: with the task panel
// open, a letter typed into the description while the lock is held past the host's busy timeout shows the failure
// in the panel's header, and once the lock is gone the edit reaches the row by itself, with nothing pressed. Then,
// typing on under a held lock, the failure shows while the keys keep coming, the page's status region says so once,
// and the top bar never says saved while the row lacks what was typed.
//   node --experimental-websocket save_retry_e2e.mjs <real program> <output folder>
// Runs under xvfb-run (registered by real_interface.cmake); the program must embed a current dist/.
import { spawn } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { runnerImport } from 'vite'
import { startProgram } from '../../bench/real-window/programs.mjs'
import { cardId, openDescription, openProject, waitFor } from '../../bench/real-window/steps.mjs'
import { check, finish, holdWriteLock, readRow, removeAll, screenshot, sleep, until } from './support.mjs'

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
const statusRegion = `document.querySelector('[role=status]').textContent`

/** Types `text` with real keys into the focused field, `delay` ms apart, while the caller goes on; settles when typed. */
function typeAlong(text, delay) {
  const typing = spawn('xdotool', ['type', '--delay', String(delay), text], { stdio: 'ignore' })
  const done = new Promise((resolve) => typing.on('exit', resolve))
  return { done, running: () => typing.exitCode === null && typing.signalCode === null }
}

const storedDescription = (db, id) => JSON.parse(readRow(db)?.data ?? '{"projects":[]}').projects[0]?.tasks.find((task) => task.id === id)?.description

const { module: fixtures } = await runnerImport(path.join(repo, 'bench/real-window/fixtures.ts'))
const workspace = JSON.parse(fixtures.workspaceTexts().small)
workspace.settings.animations = false
const app = await startProgram(program, path.join(root, 'run'), JSON.stringify(workspace))
let lock = null
try {
  await openProject(app, 'Harness-projekt', 180000)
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
  check((await app.evaluate(statusRegion)) === 'Gemning fejlede', 'the page’s status region says so', await app.evaluate(statusRegion))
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
  const said = await waitFor(app, `${statusRegion} === 'Gemt igen'`, 30000).then(() => true, () => false)
  check(said, 'the page’s status region says that saving works again', await app.evaluate(statusRegion))

  // Typing on under a held lock: each save waits out the busy timeout in turn while the keys queue up behind it.
  lock = await holdWriteLock(app.db)
  check(lock.held, 'another program holds the write lock again', lock.output())
  const typing = typeAlong('abcdefghij'.repeat(14), 150)
  // Each look at the page, then at the row: what the top bar says, and whether the row holds all the field held then.
  const looks = []
  const look = async () => {
    const page = await app.evaluate(`({ status: document.querySelector('.save-status').className, value: document.querySelector('${description}').value })`)
    const row = storedDescription(app.db, id) ?? ''
    // Typing only adds letters, so a row that has caught up starts with what the field held.
    looks.push({ at: Date.now(), typing: typing.running(), status: page.status.replace('save-status ', ''), stored: row.startsWith(page.value) })
  }
  // From before the first key: the top bar leaves "saved" with the key that makes the edit.
  while (typing.running()) await look()
  await typing.done
  const failedWhileTyping = looks.find(({ status, typing }) => status === 'error' && typing)
  console.log(`        ${looks.length} looks while typing; the failure first shown ${failedWhileTyping ? `${failedWhileTyping.at - looks[0].at} ms in` : 'never'}`)
  check(!!failedWhileTyping, 'the failure shows while the keys are still coming', [...new Set(looks.map(({ status }) => status))])
  screenshot(path.join(outDir, 'desktop-save-failed-typing.png'))
  await lock.release()
  lock = null
  const typed = await app.evaluate(`document.querySelector('${description}').value`)
  const caughtUp = () => storedDescription(app.db, id) === typed
  for (const end = Date.now() + 90000; Date.now() < end; ) {
    await look()
    if (looks.at(-1).status === 'saved' && caughtUp()) break
  }
  check(caughtUp() && looks.at(-1).status === 'saved', 'once the lock is gone the row holds all that was typed and the top bar says saved', looks.at(-1))
  const untrue = looks.filter(({ status, stored }) => status === 'saved' && !stored)
  check(untrue.length === 0, 'the top bar never said saved while the row lacked what was typed', untrue.slice(0, 3))
} finally {
  await lock?.release()
  await app.close()
  removeAll(root)
}
finish('save retry')
