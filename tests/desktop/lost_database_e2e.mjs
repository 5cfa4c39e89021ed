// The data folder deleted while the real program runs, as a user cleaning up might, with nothing edited: within 2 s
// the top bar says in Danish that nothing can be stored any more and how to keep the work, and Ctrl+Q asks the lost
// state's question. Letters typed into a task's description then never show "saved"; the project is kept as the
// advice says, with "Gem som…" on the dashboard and the native save dialog; and the window, whose question can no
// longer save, closes with "Luk uden at gemme".
//   node --experimental-websocket lost_database_e2e.mjs <real program> <output folder>
// Runs under xvfb-run (registered by real_interface.cmake); the program must embed a current dist/.
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { runnerImport } from 'vite'
import { startProgram } from '../../bench/real-window/programs.mjs'
import { bySelector, cardId, clickOn, frames, openDescription, toDashboard, waitFor } from '../../bench/real-window/steps.mjs'
import { check, findWindow, finish, removeAll, screenshot, sleep, waitForExit } from './support.mjs'

const [program, outDir] = process.argv.slice(2)
if (!program || !outDir) {
  console.error('usage: node --experimental-websocket lost_database_e2e.mjs <real program> <output folder>')
  process.exit(2)
}
fs.mkdirSync(outDir, { recursive: true })
const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..')
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-lost-database-'))
// The save dialog opens in the program's working folder.
const kept = path.join(root, 'kept')
fs.mkdirSync(kept)
const xdo = (...args) => execFileSync('xdotool', args.map(String), { stdio: ['ignore', 'pipe', 'ignore'] }).toString()
// A busy machine can hold the page back for a minute.
const patience = 120000
const status = `document.querySelector('.save-status')`
const focusedText = `(document.activeElement?.textContent ?? '').trim()`
const dialogTitle = `(document.querySelector('[role=dialog] [data-slot=dialog-title]')?.textContent ?? '')`
const shot = (name) => console.log(`        screenshot: ${screenshot(path.join(outDir, name))}`)
const inPage = (app, expression) => waitFor(app, expression, patience).then(() => true, () => false)

const { module: fixtures } = await runnerImport(path.join(repo, 'bench/real-window/fixtures.ts'))
const workspace = JSON.parse(fixtures.workspaceTexts().small)
workspace.settings.animations = false
const project = workspace.projects.find((candidate) => candidate.name === 'Harness-projekt')
const app = await startProgram(program, path.join(root, 'run'), JSON.stringify(workspace), kept)
try {
  await inPage(app, `!!document.querySelector('.project-open')`)
  // Drawn before it is pressed: a busy WebKit draws seconds after the cards are put in, and until then a press meets none of their contents.
  await frames(app)
  await clickOn(app, `[...document.querySelectorAll('.project-open')].find((el) => el.querySelector('.project-title')?.textContent.trim() === 'Harness-projekt')`)
  await waitFor(app, `!!document.querySelector('.react-flow__node-task')`, patience)
  const id = await cardId(app)
  await openDescription(app, id)

  // Every status the top bar takes from the deletion on, as the page draws it, and when the host's word arrives.
  await app.evaluate(`(() => {
    const seen = (window.__statuses = [])
    new MutationObserver(() => seen.push(${status}.className.replace('save-status ', ''))).observe(${status}, { attributes: true })
    addEventListener('vestrand:storage-lost', () => (window.__lostAt ??= Date.now()))
    return true
  })()`)
  console.log('# the data folder deleted with nothing edited: the program notices by itself')
  const deletedAt = Date.now()
  fs.rmSync(app.env.VESTRAND_DATA_DIR, { recursive: true, force: true })
  const lost = await inPage(app, `${status}.classList.contains('error') && !!document.querySelector('.task-sheet button.save-failure')`)
  // A window that never heard of it has no time to compare: that fails too.
  const lostAt = await app.evaluate('window.__lostAt ?? null')
  const noticedAfter = lostAt === null ? null : lostAt - deletedAt
  check(lost && noticedAfter !== null && noticedAfter < 2000, 'within 2 s the window hears of it and shows it, with nothing saved', { lost, noticedAfter })
  shot('desktop-lost-database-failure.png')
  const label = await app.evaluate(`${status}.querySelector('button')?.textContent.trim() ?? ''`)
  const panelLabel = await app.evaluate(`document.querySelector('.task-sheet button.save-failure')?.textContent.trim() ?? ''`)
  check(label === 'Kan ikke længere gemme' && panelLabel === label, 'the top bar and the panel say that nothing can be stored any more', { label, panelLabel })
  const reason = await app.evaluate(`${status}.querySelector('button')?.title ?? ''`)
  check(reason.startsWith('Vestrand kan ikke længere gemme: databasen blev slettet eller erstattet') &&
    reason.includes('“Gem som…” i projektets menu under “Projekter”') && !/[Tt]he |Your /.test(reason),
    'the title says in Danish what happened and how to keep the work', reason)

  console.log('# Ctrl+Q with nothing unsaved asks, and Annullér keeps the window')
  xdo('windowfocus', '--sync', app.window)
  xdo('key', '--clearmodifiers', 'ctrl+q')
  check(await inPage(app, `${dialogTitle} === 'Vestrand kan ikke længere gemme'`), 'Ctrl+Q asks the lost state\'s question',
    await app.evaluate(dialogTitle))
  const description = await app.evaluate(`document.querySelector('[role=dialog] [data-slot=dialog-description]')?.textContent ?? ''`)
  check(description.includes('under “Projekter”') && !description.includes('oversigten'), 'the question names the dashboard as the sidebar does', description)
  await clickOn(app, `[...document.querySelectorAll('[role=dialog] button')].find((b) => b.textContent.trim() === 'Annullér')`)
  check(await inPage(app, `![...document.querySelectorAll('[role=dialog] [data-slot=dialog-title]')].some((el) => el.textContent === 'Vestrand kan ikke længere gemme')`),
    'Annullér keeps the window')

  const field = 'textarea[placeholder="Hvad skal der ske?"]'
  await clickOn(app, bySelector(field))
  await waitFor(app, `document.activeElement === ${bySelector(field)}`, patience)
  await app.key('ctrl+End')
  await app.type('bevar', 40)
  check(await inPage(app, `document.activeElement?.value?.endsWith('bevar') ?? false`), 'the letters reach the description')
  const statuses = await app.evaluate('window.__statuses')
  check(!statuses.includes('saved') && !statuses.includes('saving'), 'no status after the deletion says "saved" or "saving"', statuses)

  console.log('# the work kept as the message says: "Gem som…" in the project\'s menu on the dashboard')
  await toDashboard(app)
  const card = `[...document.querySelectorAll('.project-card')].find((el) => el.querySelector('.project-title')?.textContent.trim() === 'Harness-projekt')`
  await clickOn(app, `${card}?.querySelector('[aria-label=Projektmenu]')`)
  // By keys: the menu is placed beside its button a few frames after it opens.
  check(await inPage(app, `!!document.activeElement?.closest('[role=menu]')`), 'the project\'s menu opens')
  await app.key('Down')
  await app.key('Down')
  check(await inPage(app, `${focusedText} === 'Gem som…'`), '"Gem som…" is the second entry')
  await app.key('Return')
  const dialog = await findWindow(patience, 'Gem som')
  check(dialog !== null, 'the native save dialog opens')
  const file = path.join(kept, 'bevaret.vestrand-projekt')
  for (let attempt = 0; dialog && attempt < 5 && !fs.existsSync(file); attempt++) {
    try {
      xdo('windowfocus', '--sync', dialog)
      xdo('key', '--clearmodifiers', 'ctrl+a')
      xdo('type', '--delay', '30', 'bevaret')
      xdo('key', '--clearmodifiers', 'Return')
    } catch {}
    for (const end = Date.now() + 10000; Date.now() < end && !fs.existsSync(file); ) await sleep(100)
  }
  const text = fs.existsSync(file) ? fs.readFileSync(file, 'utf8') : ''
  const task = text && JSON.stringify(JSON.parse(text)).includes(`${project.tasks.find((candidate) => candidate.id === id)?.description ?? ''}bevar`)
  check(task, 'the project file holds the letters no save could store', fs.readdirSync(kept))

  console.log('# closing: the question says what is lost and closes without saving')
  xdo('windowfocus', '--sync', app.window)
  xdo('key', '--clearmodifiers', 'ctrl+q')
  check(await inPage(app, `${dialogTitle} === 'Vestrand kan ikke længere gemme' && ${focusedText} === 'Annullér'`),
    'Ctrl+Q asks, and cannot offer to save', await app.evaluate(dialogTitle))
  await sleep(500)
  shot('desktop-lost-database-close.png')
  const offered = await app.evaluate(`[...document.querySelectorAll('[role=dialog] button')].map((b) => b.textContent.trim())`)
  check(!offered.includes('Gem og luk'), '"Gem og luk", which can never succeed, is not offered', offered)
  xdo('key', '--clearmodifiers', 'Tab')
  check(await inPage(app, `${focusedText} === 'Luk uden at gemme'`), '"Luk uden at gemme" follows "Annullér"')
  // The web view's inspector server crashes the program's exit while a client is still connected.
  app.inspector.close()
  xdo('key', '--clearmodifiers', 'Return')
  const exit = await waitForExit(app.run, patience)
  check(exit?.code === 0, 'the window closes and the program exits 0', exit ?? app.stderr().slice(-2000))
  check(!fs.existsSync(app.db), 'no database was made again at the old place')
} finally {
  await app.close()
  removeAll(root)
}
finish('lost database')
