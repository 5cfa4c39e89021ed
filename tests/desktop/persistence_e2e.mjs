// The interface's persistence client over the real bridge, under Xvfb (run through persistence_e2e.sh
// by CTest). The probe program is the real entry point around persistence-probe/, which loads, saves,
// backs up and reads back with interface/state/persistence.ts, then stores its findings in the row.
// Two starts on one data folder: a fresh one, then one that finds the first start's workspace.
// Time limits are generous for busy machines; an unloaded run takes a few seconds.
//   node persistence_e2e.mjs <persistence probe program>
import { createHash } from 'node:crypto'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { check, finish, readRow as readRowOf, removeAll, runEnv, start, waitForExit } from './support.mjs'

const [program] = process.argv.slice(2)
if (!program) {
  console.error('usage: node persistence_e2e.mjs <persistence probe program>')
  process.exit(2)
}
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-persistence-'))
const projectName = 'Prøveplan – “æøå” · 🚀'
const backupPattern = /^vestrand-(\d+)\.backup$/
const { env, db } = runEnv(root)
const backups = path.join(env.VESTRAND_DATA_DIR, 'backups')
const readRow = () => readRowOf(db)

// Starts the probe and waits for the page to close its window once it has stored its findings.
async function probeRun() {
  const run = start(program, env, root)
  const startedAt = run.startedAt
  const exit = await waitForExit(run, 90000)
  if (!exit) await run.exited
  const stderr = run.stderr
  const endedAt = Date.now()
  console.log(`        exec to exit: ${endedAt - startedAt} ms`)
  check(exit && exit.code === 0, 'the page ran its steps and closed the window', exit ?? `no exit after 90 s\n${stderr}`)
  const row = readRow()
  check(row !== null, 'the workspace row exists', stderr)
  if (!row) return null
  const stored = JSON.parse(row.data)
  const report = stored.persistenceProbe
  check(report && report.desktop === true && report.error === undefined, 'the page found the bridge and no step threw', report?.error ?? report)
  if (!report) return null
  console.log(`        times in the page (ms): ${JSON.stringify(report.timings)}`)
  return { row, report, startedAt, endedAt }
}

// The steps both starts share: ordered saves, reload, one new backup that reads back as saved.
function checkRound(result, previous) {
  const { row, report, startedAt, endedAt } = result
  const [first, refused, last] = report.saves
  check(first.ok && last.ok && report.waited.ok, 'saveWorkspace and waitForSaves resolve over the bridge', report.saves)
  check(!refused.ok && refused.type === 'string' && refused.error.includes('schema') && !refused.error.startsWith('Error'),
    'a save the host refuses rejects with its message unchanged, and the next save still runs', refused)
  const saved = JSON.parse(report.savedText)
  check(saved.projects[0].name === projectName && saved.settings.userName === 'Prøve',
    'the text saved is the workspace as it was at the call, after the save before it', saved.settings.userName)
  check(row.data.startsWith(`${report.savedText.slice(0, -1)},"persistenceProbe":`),
    'the database row holds the saved text byte for byte')
  check(report.reloadEqual === true, 'loadWorkspace after the saves gives the saved workspace back')

  const name = report.backupName.ok ? report.backupName.value : null
  const ms = name && backupPattern.test(name) ? Number(name.match(backupPattern)[1]) : null
  check(ms !== null && ms >= startedAt - 1000 && ms <= endedAt + 1000,
    'createBackup answers a vestrand-<ms>.backup name of this run', report.backupName)
  if (!name) return null
  const onDisk = fs.existsSync(backups) ? fs.readdirSync(backups).sort() : []
  const expectedFiles = [...(previous ? [previous.name] : []), name].sort()
  check(JSON.stringify(onDisk) === JSON.stringify(expectedFiles), 'the backup lands in <data>/backups, nothing else there', onDisk)
  const file = path.join(backups, name)
  const snapshot = fs.existsSync(file) ? JSON.parse(fs.readFileSync(file, 'utf8')) : null
  check(snapshot && snapshot.schema_version === 1 && snapshot.created === ms && snapshot.data === report.savedText &&
    snapshot.checksum === createHash('sha256').update(snapshot.data, 'utf8').digest('hex'),
    'the backup file holds the saved text with its time and checksum', snapshot && { ...snapshot, data: undefined })
  check(report.rawBackup.ok && report.rawBackup.value === report.savedText, 'read_backup returns the saved text unchanged')
  check(report.backupEqual === true, 'readBackup gives the reloaded workspace back', report.backupEqual)
  check(!report.missing.ok && report.missing.type === 'string' && report.missing.error !== '' &&
    !report.missing.error.startsWith('Error'), 'readBackup of a missing backup rejects with the host message unchanged', report.missing)

  const list = report.list.ok ? report.list.value : []
  const expectedList = [
    { name, created: ms, size: fs.existsSync(file) ? fs.statSync(file).size : -1 },
    ...(previous ? [{ name: previous.name, created: previous.ms, size: previous.size }] : []),
  ]
  check(JSON.stringify(list) === JSON.stringify(expectedList), 'listBackups lists every backup newest first with its size',
    { list, expectedList })
  return { name, ms, size: expectedList[0].size, text: report.savedText }
}

let firstBackup = null
let firstRowLength = null
try {
  console.log('# fresh data folder')
  const fresh = await probeRun()
  if (fresh) {
    const { firstLoad, storedAtStart } = fresh.report
    check(JSON.stringify(firstLoad.projectNames) === JSON.stringify(firstLoad.defaultProjectNames) &&
      firstLoad.taskCount === firstLoad.defaultTaskCount && firstLoad.settingsAreDefault,
      'loadWorkspace with nothing stored gives the default workspace', firstLoad)
    check(storedAtStart === null, 'loading wrote nothing', storedAtStart)
    firstBackup = checkRound(fresh)
    firstRowLength = fresh.row.data.length
  }

  console.log('# second start on the same data folder')
  const again = firstBackup && (await probeRun())
  if (again) {
    const { firstLoad, storedAtStart } = again.report
    check(firstLoad.projectNames[0] === projectName && firstLoad.theme === 'dark',
      'loadWorkspace reads the stored workspace back', firstLoad)
    check(storedAtStart === firstRowLength, 'the stored text is the one the first start left', storedAtStart)
    checkRound(again, firstBackup)
    check(again.report.oldest?.ok && again.report.oldest.value === firstBackup.text,
      'the first start’s backup still reads back as it was saved', again.report.oldest)
  }
} finally {
  removeAll(root)
}
finish('persistence')
