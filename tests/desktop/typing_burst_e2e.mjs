// Keys typed while the real program is busy land in the field that had the focus when they were typed: with the page
// held busy, a burst typed into the task panel's description and followed at once by a click in the checklist's entry
// field puts every key in the description, and the click's field has the focus afterwards.
//   node --experimental-websocket typing_burst_e2e.mjs <real program>
// Runs under xvfb-run (registered by real_interface.cmake); the program must embed a current dist/.
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { runnerImport } from 'vite'
import { startProgram } from '../../bench/real-window/programs.mjs'
import { cardId, openDescription, openProject, waitFor } from '../../bench/real-window/steps.mjs'
import { check, finish, readRow, removeAll, sleep } from './support.mjs'

const [program] = process.argv.slice(2)
if (!program) {
  console.error('usage: node --experimental-websocket typing_burst_e2e.mjs <real program>')
  process.exit(2)
}
const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..')
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-burst-'))
const burst = 'abcdefghijklmnopqrstuvwxyz0123456789ABCD'
const description = 'textarea[placeholder="Hvad skal der ske?"]'
const entry = 'input[aria-label="Ny delopgave"]'

const { module: fixtures } = await runnerImport(path.join(repo, 'bench/real-window/fixtures.ts'))
const workspace = JSON.parse(fixtures.workspaceTexts().small)
workspace.settings.animations = false
const app = await startProgram(program, path.join(root, 'run'), JSON.stringify(workspace))
try {
  await openProject(app, 'Harness-projekt', 180000)
  const id = await cardId(app)
  await openDescription(app, id)
  const before = await app.evaluate(`document.querySelector('${description}').value`)
  const checklist = workspace.projects[0].tasks.find((task) => task.id === id).checklist.length
  const target = await app.evaluate(`(() => { const r = document.querySelector('${entry}').getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 } })()`)
  // The page is held busy, so the keys and the click queue up behind it as they do on a loaded machine.
  await app.evaluate(`(setTimeout(() => { const until = performance.now() + 1500; while (performance.now() < until); }, 50), true)`)
  await sleep(150)
  execFileSync('xdotool', ['type', '--delay', '4', burst])
  await app.click(target.x, target.y)
  const landed = await waitFor(app, `document.querySelector('${description}').value.length >= ${before.length + burst.length} || document.querySelector('${entry}').value.length > 0`, 120000)
    .then(() => true, () => false)
  await sleep(500)
  const typed = await app.evaluate(`document.querySelector('${description}').value`)
  const entered = await app.evaluate(`document.querySelector('${entry}').value`)
  check(landed && typed === before + burst, 'every key of the burst is in the description', { typed, entered })
  check(entered === '', 'none reached the checklist entry field', entered)
  await waitFor(app, `document.activeElement === document.querySelector('${entry}')`, 60000).catch(() => undefined)
  check(await app.evaluate(`document.activeElement === document.querySelector('${entry}')`), 'the clicked field has the focus afterwards')
  // Keys typed after the click belong to the clicked field.
  execFileSync('xdotool', ['type', '--delay', '20', 'xyz'])
  const after = await waitFor(app, `document.querySelector('${entry}').value === 'xyz'`, 60000).then(() => true, () => false)
  check(after, 'keys typed after the click go to the clicked field', await app.evaluate(`document.querySelector('${entry}').value`))
  check(await app.evaluate(`document.querySelector('${description}').value`) === before + burst, 'and the description keeps only the burst')
  let stored = null
  for (let i = 0; i < 600 && !stored; i++) {
    const task = JSON.parse(readRow(app.db)?.data ?? '{"projects":[]}').projects[0]?.tasks.find((t) => t.id === id)
    if (task?.description === before + burst) stored = task
    else await sleep(100)
  }
  check(stored !== null, 'the stored task holds the whole description')
  check(stored?.checklist.length === checklist, 'and no checklist item was added', stored?.checklist)
} finally {
  await app.close()
  removeAll(root)
}
finish('typing burst')
