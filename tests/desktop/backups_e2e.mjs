// The settings and backups dialogs in the real program under Xvfb, driven by keys and clicks as a
// person drives them: a backup folder picked with the native picker receives the next backup, a
// restore from the dialog brings the backed-up workspace back after backing up the changed one, and
// after the data folder is renamed while the program runs, a backup made in the dialog lands beside
// its database while a new folder at the old name is left alone.
//   node backups_e2e.mjs <real program> <output folder>
// Runs under xvfb-run (registered by backups.cmake); the program must embed a current dist/.
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { check, findWindow, finish, removeAll, runEnv, screenshot as shoot, seedRow, sleep, start, stop, waitForRow } from './support.mjs'

const [program, outDir] = process.argv.slice(2)
if (!program || !outDir) {
  console.error('usage: node backups_e2e.mjs <real program> <output folder>')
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
  const run = start(program, env, cwd ?? dir)
  const row = await waitForRow(db, 60000, (candidate) => candidate.updated !== 1234)
  const id = await findWindow(30000)
  check(row !== null && id !== null, `${name}: the program starts and saves the stored workspace back`, run.stderr)
  mainWindow = id
  // The shell shows after the start-up screen's minimum time.
  await sleep(2500)
  plainCorner = id ? cornerBrightness(id) : null
  return { run, db, env, dir, id }
}

function windowGeometry(id) {
  const text = execFileSync('xdotool', ['getwindowgeometry', '--shell', id], { encoding: 'utf8' })
  return Object.fromEntries(text.trim().split('\n').map((line) => line.split('=')).map(([k, v]) => [k, Number(v)]))
}

// The dimmed backdrop of a modal dialog darkens the window's lower left corner, which the page otherwise paints plain.
function cornerBrightness(id) {
  const g = windowGeometry(id)
  const file = path.join(root, 'corner.png')
  execFileSync('import', ['-window', 'root', '-crop', `4x4+${g.X + 12}+${g.Y + g.HEIGHT - 12}`, file])
  const mean = Number(execFileSync('convert', [file, '-colorspace', 'Gray', '-format', '%[fx:mean]', 'info:'], { encoding: 'utf8' }))
  fs.rmSync(file, { force: true })
  return mean
}

// The corner's brightness with no dialog open, read once the shell shows.
let plainCorner = null
const dimmed = (id) => cornerBrightness(id) < plainCorner - 0.03

/** Runs `open` until a modal dialog shows (a busy machine may drop the first try); false when none ever does. */
async function untilModal(id, open) {
  plainCorner ??= cornerBrightness(id)
  for (let attempt = 0; attempt < 4; attempt++) {
    await open()
    const now = await until('a modal dialog', 5000, () => dimmed(id))
    if (now) return true
    key('Escape')
    await sleep(1000)
  }
  return false
}

// Each step below is one named helper, so a change of the shell's layout touches one place.

/** A right-click on an empty spot of the main area opens the application menu; End and Return pick "Indstillinger". */
async function openSettings(id) {
  check(await untilModal(id, () => rightClickSettings(id)), 'the settings dialog opens')
}

async function rightClickSettings(id) {
  const g = windowGeometry(id)
  xdo('mousemove', '--sync', g.X + g.WIDTH - 80, g.Y + g.HEIGHT - 80)
  xdo('click', 3)
  // A busy machine moves the focus into the menu late.
  await sleep(2000)
  key('End')
  await sleep(500)
  key('Return')
  await sleep(2000)
}

/** The dialog opens with the focus in the name field; backwards past the close button and the two selects lies the folder button. */
async function pressFolderButton() {
  key('shift+Tab', 'shift+Tab', 'shift+Tab', 'shift+Tab', 'Return')
}

/** In the native picker: the working folder's entry in its side pane, then "Open", which chooses the folder shown. */
async function chooseFolderInPicker() {
  const picker = await findWindow(30000, 'Vælg mappe')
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

/** Escape until the backdrop is gone: a busy machine may drop a key, and the next step needs the plain page. */
async function closeDialog() {
  for (let attempt = 0; attempt < 4; attempt++) {
    key('Escape')
    if (plainCorner === null || (await until('the dialog to close', 5000, () => !dimmed(mainWindow)))) break
  }
  await sleep(500)
}

/** With no dialog open the first Tab stop of the page is the sidebar's "Sikkerhedskopier". */
async function openBackups() {
  check(await untilModal(mainWindow, tabToBackups), 'the backups dialog opens')
}

async function tabToBackups() {
  // A press on the page's corner, before everything else (the web view does not focus a pressed button); on the
  // dashboard the Tab stops are the brand, the search, "Projekter", then the backups.
  const g = windowGeometry(mainWindow)
  xdo('mousemove', '--sync', g.X + 20, g.Y + 20)
  xdo('click', 1)
  await sleep(300)
  key('Tab', 'Tab', 'Tab', 'Tab')
  await sleep(300)
  key('Return')
  await sleep(1500)
}

/** The backups dialog opens with the focus on "Opret backup nu". */
async function createBackupInDialog() {
  key('Return')
}

/** From "Opret backup nu" past "Åbn mappe" lies the newest row's "Gendan", then the confirmation's "Gendan snapshot". */
async function restoreNewestInDialog() {
  key('Tab', 'Tab')
  await sleep(300)
  key('Return')
  await sleep(1000)
  key('Tab')
  await sleep(300)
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
  const picked = await waitForRow(db, 30000, (row) => settingsOf(row).backupDirectory !== '')
  check(picked && settingsOf(picked).backupDirectory === folder, 'the picked folder is stored as backupDirectory',
    picked && settingsOf(picked).backupDirectory)
  await sleep(500)
  screenshot('desktop-settings-folder-picked.png')
  await closeDialog()
  await openBackups()
  await createBackupInDialog()
  const files = await until('a backup in the picked folder', 30000, () => backupsIn(folder).length === 1 && backupsIn(folder))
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
  const first = await until('the first backup', 30000, () => backupsIn(backups).length === 1 && backupsIn(backups))
  check(first !== null, 'the first backup is written', backupsIn(backups))
  await closeDialog()

  await openSettings(id)
  await typeName('Endret')
  const changed = await waitForRow(db, 30000, (row) => settingsOf(row).userName === 'Endret')
  check(changed !== null, 'the change is saved')
  await closeDialog()

  await openBackups()
  await sleep(500)
  screenshot('desktop-backups-before-restore.png')
  await restoreNewestInDialog()
  const restored = await waitForRow(db, 30000, (row) => settingsOf(row).userName === seed.settings.userName)
  check(restored !== null, 'the row holds the backed-up state again', restored && settingsOf(restored).userName)
  if (restored && first) {
    check(JSON.stringify(JSON.parse(restored.data)) === JSON.stringify(readBackupData(path.join(backups, first[0]))),
      'the restored row equals the backup')
  }
  const after = await until('the backup of the changed state', 30000, () => backupsIn(backups).length === 2 && backupsIn(backups))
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
  const written = await until('a backup beside the moved database', 30000, () => backupsIn(movedBackups).length === 1 && backupsIn(movedBackups))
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
