// The settings and backups dialogs in the real program under Xvfb, driven by keys and clicks as a
// person drives them: a backup folder picked with the native picker receives the next backup, a
// restore from the dialog brings the backed-up workspace back after backing up the changed one, and
// after the data folder is renamed while the program runs, a backup made in the dialog lands beside
// its database while a new folder at the old name is left alone.
// Each key waits for the page's state it needs (read through the web view's inspector), so a busy machine that
// holds the page back for a while only makes the run slower.
//   node --experimental-websocket backups_e2e.mjs <real program> <output folder>
// Runs under xvfb-run (registered by backups.cmake); the program must embed a current dist/.
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { connectInspector } from '../../bench/real-window/inspector.mjs'
import { waitFor } from '../../bench/real-window/steps.mjs'
import {
  check, checkInspectorServed, findWindow, finish, freeAddress, removeAll, runEnv, screenshot as shoot, seedRow, sleep, start, stop, waitForRow,
} from './support.mjs'

const [program, outDir] = process.argv.slice(2)
if (!program || !outDir) {
  console.error('usage: node --experimental-websocket backups_e2e.mjs <real program> <output folder>')
  process.exit(2)
}
fs.mkdirSync(outDir, { recursive: true })
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-backups-'))
const backupPattern = /^vestrand-\d+\.backup$/

const settingsOf = (row) => JSON.parse(row.data).settings
const backupsIn = (dir) => (fs.existsSync(dir) ? fs.readdirSync(dir).filter((name) => backupPattern.test(name)).sort() : [])
const readBackupData = (file) => JSON.parse(JSON.parse(fs.readFileSync(file, 'utf8')).data)

function screenshot(name) {
  console.log(`        screenshot: ${shoot(path.join(outDir, name))}`)
}

const xdo = (...args) => execFileSync('xdotool', args.map(String))
// The program's window takes the keys; the folder picker focuses its own window first.
let mainWindow = null
const key = (...keys) => {
  if (mainWindow) xdo('windowfocus', '--sync', mainWindow)
  xdo('key', '--clearmodifiers', '--delay', 120, ...keys)
}

// How long a step waits for the page or for what the page writes: a busy machine can hold the page back for a minute.
const patience = 120000

// The running program's page, and a wait for a state of it.
let page = null
const focusedText = `(document.activeElement?.textContent ?? '').trim()`
const dialogTitle = `(document.querySelector('[role=dialog] [data-slot=dialog-title]')?.textContent ?? '')`

const inPage = (what, expression) =>
  waitFor(page, expression, patience).catch(async (error) => {
    const focused = page.evaluate(`(() => { const a = document.activeElement; return a ? a.tagName + ' "' + (a.textContent ?? '').trim().slice(0, 40) + '"' : 'nothing' })()`)
    const focus = await Promise.race([focused.catch(() => 'unknown'), sleep(5000).then(() => 'unknown')])
    console.log(`        gave up waiting for ${what}: ${error.message} (the focus is on ${focus})`)
    return false
  })

async function until(what, ms, test) {
  const end = Date.now() + ms
  while (Date.now() < end) {
    const value = test()
    if (value) return value
    await sleep(100)
  }
  console.log(`        gave up waiting for ${what}`)
  return null
}

/** A fresh start shows the intro; its stored default workspace, onboarded and without motion, seeds the runs. */
async function onboardedWorkspace() {
  const { env, db } = runEnv(path.join(root, 'seed'))
  const run = start(program, env)
  const row = await waitForRow(db, 60000)
  await stop(run)
  if (!row) return null
  const workspace = JSON.parse(row.data)
  return { ...workspace, settings: { ...workspace.settings, onboarded: true, animations: false } }
}

/** Starts the program on its own data folder with the workspace stored, and waits for its shell. */
async function startWith(name, workspace, cwd) {
  const { env, db, dir } = runEnv(path.join(root, name))
  seedRow(env, db, workspace)
  const address = await freeAddress()
  const run = start(program, { ...env, WEBKIT_INSPECTOR_HTTP_SERVER: address }, cwd ?? dir)
  const row = await waitForRow(db, 60000, (candidate) => candidate.updated !== 1234)
  const id = await findWindow(60000)
  check(row !== null && id !== null, `${name}: the program starts and saves the stored workspace back`, run.stderr)
  mainWindow = id
  if (!id) return { run, db, env, dir, id }
  checkInspectorServed(run, address)
  page = await connectInspector(address, 120000)
  // The shell shows after the start-up screen's minimum time.
  const shown = await inPage('the shell', `[...document.querySelectorAll('button')].some((b) => b.textContent.trim() === 'Sikkerhedskopier')`)
  check(shown, `${name}: the shell shows`)
  return { run, db, env, dir, id }
}

function windowGeometry(id) {
  const text = execFileSync('xdotool', ['getwindowgeometry', '--shell', id], { encoding: 'utf8' })
  return Object.fromEntries(text.trim().split('\n').map((line) => line.split('=')).map(([k, v]) => [k, Number(v)]))
}

// Each step below is one named helper, so a change of the shell's layout touches one place.

/** A right-click on an empty spot of the main area opens the application menu; End and Return pick "Indstillinger". */
async function openSettings(id) {
  const g = windowGeometry(id)
  xdo('mousemove', '--sync', g.X + g.WIDTH - 80, g.Y + g.HEIGHT - 80)
  xdo('click', 3)
  await inPage('the application menu to take the focus', `!!document.activeElement?.closest('[role=menu]')`)
  key('End')
  await inPage('"Indstillinger" in the menu', `!!document.activeElement?.closest('[role=menu]') && ${focusedText} === 'Indstillinger'`)
  key('Return')
  // The dialog opens with the focus in the name field.
  check(await inPage('the settings dialog', `${dialogTitle} === 'Indstillinger' && document.activeElement?.tagName === 'INPUT'`),
    'the settings dialog opens')
}

/** From the name field, backwards past the close button and the two selects, lies the folder button. */
async function pressFolderButton() {
  key('shift+Tab', 'shift+Tab', 'shift+Tab', 'shift+Tab', 'Return')
}

/** In the native picker: the working folder's entry in its side pane, then "Open", which chooses the folder shown. */
async function chooseFolderInPicker() {
  const picker = await findWindow(patience, 'Vælg mappe')
  check(picker !== null, 'the native folder picker "Vælg mappe" opens')
  if (!picker) return
  await sleep(1000)
  screenshot('desktop-backups-folder-picker.png')
  const g = windowGeometry(picker)
  // The side pane lists Recent, Home, Desktop, then the working folder.
  xdo('mousemove', '--sync', g.X + 78, g.Y + 134)
  xdo('click', 1)
  await sleep(1500)
  xdo('mousemove', '--sync', g.X + g.WIDTH - 50, g.Y + g.HEIGHT - 24)
  xdo('click', 1)
}

/** Escape, then the plain page, which the next step needs. */
async function closeDialog() {
  key('Escape')
  check(await inPage('the dialog to close', `!document.querySelector('[role=dialog]')`), 'the dialog closes')
}

/**
 * A press on the page's corner first (the web view does not focus a pressed button); on the dashboard the Tab stops
 * are then the brand, the search, "Projekter" and the sidebar's "Sikkerhedskopier". The web view hands a busy page
 * keys typed after a press before the press itself, so the Tabs wait until the page has taken it.
 */
async function openBackups() {
  const g = windowGeometry(mainWindow)
  await page.evaluate(`(window.__cornerPressed = false, addEventListener('click', () => (window.__cornerPressed = true), { once: true, capture: true }), true)`)
  xdo('mousemove', '--sync', g.X + 20, g.Y + 20)
  xdo('click', 1)
  await inPage('the press on the page\'s corner', 'window.__cornerPressed')
  key('Tab', 'Tab', 'Tab', 'Tab')
  await inPage('"Sikkerhedskopier" to take the focus', `${focusedText} === 'Sikkerhedskopier'`)
  key('Return')
  // The dialog opens with the focus on "Opret backup nu".
  check(await inPage('the backups dialog', `${dialogTitle} === 'Dine sikkerhedskopier' && ${focusedText} === 'Opret backup nu'`),
    'the backups dialog opens')
}

async function createBackupInDialog() {
  key('Return')
}

/** From "Opret backup nu" past "Åbn mappe" lies the newest row's "Gendan", then the confirmation's "Gendan snapshot". */
async function restoreNewestInDialog() {
  key('Tab', 'Tab')
  await inPage('the newest row\'s "Gendan" to take the focus', `${focusedText} === 'Gendan'`)
  key('Return')
  await inPage('the confirmation', `!!document.querySelector('.confirm-inline')`)
  key('Tab')
  await inPage('"Gendan snapshot" to take the focus', `${focusedText} === 'Gendan snapshot'`)
  key('Return')
}

async function typeName(text) {
  xdo('windowfocus', '--sync', mainWindow)
  xdo('type', '--delay', 80, text)
}

async function pickedFolderReceivesBackup(seed) {
  console.log('# a folder picked in the settings receives the next backup')
  const folder = path.join(root, 'picked folder')
  fs.mkdirSync(folder, { recursive: true })
  const { run, db, id } = await startWith('picked', seed, folder)
  if (!id) return stop(run)
  await openSettings(id)
  screenshot('desktop-settings-dialog.png')
  await pressFolderButton()
  await chooseFolderInPicker()
  const picked = await waitForRow(db, patience, (row) => settingsOf(row).backupDirectory !== '')
  check(picked && settingsOf(picked).backupDirectory === folder, 'the picked folder is stored as backupDirectory',
    picked && settingsOf(picked).backupDirectory)
  await sleep(500)
  screenshot('desktop-settings-folder-picked.png')
  await closeDialog()
  await openBackups()
  await createBackupInDialog()
  const files = await until('a backup in the picked folder', patience, () => backupsIn(folder).length === 1 && backupsIn(folder))
  check(files !== null, 'the new backup file lies in the picked folder', backupsIn(folder))
  await sleep(800)
  screenshot('desktop-backups-created.png')
  await stop(run)
}

async function restoreBringsBackupBack(seed) {
  console.log('# a restore from the dialog brings the backed-up workspace back')
  const { run, db, env, id } = await startWith('restore', seed)
  if (!id) return stop(run)
  const backups = path.join(env.VESTRAND_DATA_DIR, 'backups')
  await openBackups()
  await createBackupInDialog()
  const first = await until('the first backup', patience, () => backupsIn(backups).length === 1 && backupsIn(backups))
  check(first !== null, 'the first backup is written', backupsIn(backups))
  await closeDialog()

  await openSettings(id)
  await typeName('Endret')
  const changed = await waitForRow(db, patience, (row) => settingsOf(row).userName === 'Endret')
  check(changed !== null, 'the change is saved')
  await closeDialog()

  await openBackups()
  await inPage('the backup in the list', `[...document.querySelectorAll('[role=dialog] button')].some((b) => b.textContent.trim() === 'Gendan')`)
  screenshot('desktop-backups-before-restore.png')
  await restoreNewestInDialog()
  const restored = await waitForRow(db, patience, (row) => settingsOf(row).userName === seed.settings.userName)
  check(restored !== null, 'the row holds the backed-up state again', restored && settingsOf(restored).userName)
  if (restored && first) {
    check(JSON.stringify(JSON.parse(restored.data)) === JSON.stringify(readBackupData(path.join(backups, first[0]))),
      'the restored row equals the backup')
  }
  const after = await until('the backup of the changed state', patience, () => backupsIn(backups).length === 2 && backupsIn(backups))
  check(after !== null, 'the folder holds one more backup', backupsIn(backups))
  if (after) {
    const newest = after.find((name) => name !== first?.[0])
    check(newest && readBackupData(path.join(backups, newest)).settings.userName === 'Endret',
      'the new backup holds the changed state')
  }
  await sleep(800)
  screenshot('desktop-backups-restored.png')
  await stop(run)
}

async function renamedFolderKeepsItsBackups(seed) {
  console.log('# the data folder renamed while the program runs keeps its backups')
  const retention = { ...seed, settings: { ...seed.settings, backupRetention: 2 } }
  const { run, env, id } = await startWith('renamed', retention)
  if (!id) return stop(run)
  const moved = `${env.VESTRAND_DATA_DIR} moved`
  fs.renameSync(env.VESTRAND_DATA_DIR, moved)
  // A new folder at the old name, whose own backups a retention of 2 would prune if it were taken for the data folder.
  const oldBackups = path.join(env.VESTRAND_DATA_DIR, 'backups')
  fs.mkdirSync(oldBackups, { recursive: true })
  const strangers = ['vestrand-1.backup', 'vestrand-2.backup']
  for (const name of strangers) fs.writeFileSync(path.join(oldBackups, name), name)
  await openBackups()
  await createBackupInDialog()
  const movedBackups = path.join(moved, 'backups')
  const written = await until('a backup beside the moved database', patience, () => backupsIn(movedBackups).length === 1 && backupsIn(movedBackups))
  check(written !== null, 'the backup is written in the renamed data folder', { moved: backupsIn(movedBackups), old: backupsIn(oldBackups) })
  if (written) {
    check(readBackupData(path.join(movedBackups, written[0])).settings.backupRetention === 2, 'and holds the stored workspace')
  }
  const atOldName = fs.readdirSync(env.VESTRAND_DATA_DIR, { recursive: true }).sort()
  check(JSON.stringify(atOldName) === JSON.stringify(['backups', ...strangers.map((name) => path.join('backups', name))]) &&
    strangers.every((name) => fs.readFileSync(path.join(oldBackups, name), 'utf8') === name),
  'the new folder at the old name is untouched', atOldName)
  await sleep(800)
  screenshot('desktop-backups-renamed-folder.png')
  await stop(run)
}

try {
  const seed = await onboardedWorkspace()
  check(seed !== null, 'a fresh start stores the default workspace')
  if (seed) {
    await pickedFolderReceivesBackup(seed)
    await restoreBringsBackupBack(seed)
    await renamedFolderKeepsItsBackups(seed)
  }
} finally {
  removeAll(root)
}
finish('backups')
