// Keys typed into text fields of the real program, under Xvfb with real X input: Ctrl+Z undoes the typing in the
// field and Ctrl+Shift+Z and Ctrl+Y redo it (the dashboard's search and the task panel's description), the page
// follows the field's text, and the keys reach no field the focus has left. Local clients that connect to the
// program's socket and send nothing do not hold typed keys back. Limits are generous for busy machines.
//   node --experimental-websocket text_field_keys_e2e.mjs <real program> <silent clients helper>
import { spawn } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { runnerImport } from 'vite'
import { startProgram } from '../../bench/real-window/programs.mjs'
import { bySelector, cardId, clickOn, openDescription, openProject, waitFor } from '../../bench/real-window/steps.mjs'
import { check, finish, readRow, removeAll, sleep } from './support.mjs'

const [program, silentClients] = process.argv.slice(2)
if (!program || !silentClients) {
  console.error('usage: node --experimental-websocket text_field_keys_e2e.mjs <real program> <silent clients helper>')
  process.exit(2)
}
const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..')
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-field-keys-'))
const search = 'input[aria-label="Søg projekter"]'
const description = 'textarea[placeholder="Hvad skal der ske?"]'

const { module: fixtures } = await runnerImport(path.join(repo, 'bench/real-window/fixtures.ts'))
const workspace = JSON.parse(fixtures.workspaceTexts().small)
workspace.settings.animations = false
const app = await startProgram(program, path.join(root, 'run'), JSON.stringify(workspace))

const valueOf = (selector) => app.evaluate(`document.querySelector('${selector}')?.value ?? null`)
/** Whether the field comes to hold `text` (keys and commands reach the page a little later than they are sent). */
const holds = (selector, text, ms = 30000) =>
  waitFor(app, `document.querySelector('${selector}')?.value === ${JSON.stringify(text)}`, ms).then(() => true, () => false)

/** Milliseconds from typing `text` into the focused search until the field holds all of it. */
async function typingTime(text) {
  await app.evaluate(`(document.querySelector('${search}').select(), true)`)
  const start = Date.now()
  await app.type(text, 10)
  const until = start + 120000
  while (Date.now() < until && (await valueOf(search).catch(() => null)) !== text) await sleep(10)
  return Date.now() - start
}

let silent = null
try {
  // The dashboard's search: the typed run is undone and redone whole, and the cards shown follow the field.
  await waitFor(app, `!!document.querySelector('.project-open') && !!document.querySelector('${search}')`, 120000)
  await clickOn(app, bySelector(search))
  await waitFor(app, `document.activeElement === document.querySelector('${search}')`)
  await app.type('xyzq', 20)
  check(await holds(search, 'xyzq'), 'the search takes the typed text', await valueOf(search))
  check(await waitFor(app, `!document.querySelector('.project-open')`).then(() => true, () => false), 'and no project matches it')
  const steps = [
    ['ctrl+z', '', 'Ctrl+Z undoes the typing in the search'],
    ['ctrl+shift+z', 'xyzq', 'Ctrl+Shift+Z redoes it'],
    ['ctrl+z', '', 'Ctrl+Z undoes it again'],
    ['ctrl+y', 'xyzq', 'Ctrl+Y redoes it too'],
    ['ctrl+z', '', 'and Ctrl+Z once more'],
  ]
  for (const [key, text, what] of steps) {
    await app.key(key)
    check(await holds(search, text), what, await valueOf(search))
  }
  check(await waitFor(app, `!!document.querySelector('.project-open')`).then(() => true, () => false),
    'the page follows the undone search: the projects show again')

  // With the focus on a control that is no text field, a Ctrl+Z that the page leaves alone undoes no field.
  await app.type('plan', 20)
  check(await holds(search, 'plan'), 'the search takes new text')
  await app.evaluate(`(() => {
    const button = document.createElement('button')
    button.id = 'probe-button'
    button.textContent = 'probe'
    button.addEventListener('keydown', (event) => event.stopPropagation())
    document.body.append(button)
    button.focus()
    return true
  })()`)
  await waitFor(app, `document.activeElement?.id === 'probe-button'`)
  await app.key('ctrl+z')
  await sleep(1000)
  check((await valueOf(search)) === 'plan', 'Ctrl+Z on a button leaves the search it left as it was', await valueOf(search))
  await app.evaluate(`(document.getElementById('probe-button').remove(), true)`)

  // Clients that connect to the program's socket and say nothing, over and over, hold no typed key back.
  await clickOn(app, bySelector(search))
  await waitFor(app, `document.activeElement === document.querySelector('${search}')`)
  const letters = 'abcdefghijklmnopqrst'
  await typingTime(letters)
  const alone = await typingTime(letters)
  silent = spawn(silentClients, [path.dirname(app.db), '10'], { stdio: ['ignore', 'pipe', 'ignore'] })
  let connected = 0
  silent.stdout.on('data', (chunk) => (connected += chunk.toString().split('\n').length - 1))
  await sleep(300)
  const crowded = await typingTime(letters)
  silent.kill()
  check(connected >= 10, `the silent clients reach the program (${connected} connections)`)
  // A program that waits on a silent client stops taking keys at all; a wide margin keeps a load spike between the
  // two timings from failing a program that only slowed with the machine.
  check(crowded < alone * 3 + 6000, `typed keys keep arriving with silent clients connecting every 10 ms (${crowded} ms, ${alone} ms without)`)
  await app.evaluate(`(document.querySelector('${search}').select(), true)`)
  await app.key('BackSpace')
  await holds(search, '')

  // The task panel's description: the typed words are undone in the field and the stored task follows.
  await openProject(app, 'Harness-projekt', 180000)
  const id = await cardId(app)
  await openDescription(app, id)
  const before = await valueOf(description)
  await app.type(' og mere', 20)
  check(await holds(description, `${before} og mere`), 'the description takes the typed words')
  await sleep(300)
  await app.key('ctrl+z')
  check(await holds(description, before), 'Ctrl+Z in the description undoes the typed words', await valueOf(description))
  await app.key('ctrl+shift+z')
  check(await holds(description, `${before} og mere`), 'Ctrl+Shift+Z brings them back')
  await app.key('ctrl+z')
  check(await holds(description, before), 'and Ctrl+Z takes them away again')
  let stored = null
  for (let i = 0; i < 600 && stored === null; i++) {
    const task = JSON.parse(readRow(app.db)?.data ?? '{"projects":[]}').projects[0]?.tasks.find((t) => t.id === id)
    if (task && task.description === before) stored = task
    else await sleep(100)
  }
  check(stored !== null, 'the stored task holds the description as it was before the typing')
  check((await app.evaluate(`document.querySelectorAll('.react-flow__node-task').length`)) === workspace.projects[0].tasks.length,
    'the board keeps every task: the workspace undo stayed out of the field')
} finally {
  silent?.kill()
  await app.close()
  removeAll(root)
}
finish('text field keys')
