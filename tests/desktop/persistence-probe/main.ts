// Drives the interface's own persistence client over the desktop bridge, then stores what it saw as
// one extra key of a last saved workspace and closes the window; the desktop test reads that row.
import { createDefaultSettings, createDefaultWorkspace } from '../../../interface/model/factories'
import type { Workspace } from '../../../interface/model/schema'
import {
  createBackup,
  isDesktop,
  listBackups,
  loadWorkspace,
  readBackup,
  saveWorkspace,
  waitForSaves,
} from '../../../interface/state/persistence'
import { invoke, platform } from '../../../interface/state/platform'

type Outcome<T> = { ok: true; value: T } | { ok: false; error: string; type: string }

const outcome = <T>(promise: Promise<T>): Promise<Outcome<T>> =>
  promise.then(
    (value) => ({ ok: true, value }),
    (error: unknown) => ({ ok: false, error: String(error), type: typeof error }),
  )

// Key order does not matter when two workspaces are compared.
function canonical(value: unknown): string {
  return JSON.stringify(value, (_key, item: unknown) =>
    item && typeof item === 'object' && !Array.isArray(item)
      ? Object.fromEntries(Object.entries(item).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0)))
      : item,
  )
}

// Non-ASCII text, an en dash, curly quotes, a middle dot and a character outside the BMP.
const projectName = 'Prøveplan – “æøå” · 🚀'

const report: Record<string, unknown> = { desktop: isDesktop, timings: {} }
const timings = report.timings as Record<string, number>

async function timed<T>(name: string, step: () => Promise<T>): Promise<T> {
  const started = performance.now()
  try {
    return await step()
  } finally {
    timings[name] = Math.round((performance.now() - started) * 10) / 10
  }
}

async function run(): Promise<Workspace> {
  const first = await timed('loadWorkspace', loadWorkspace)
  const defaults = createDefaultWorkspace()
  report.firstLoad = {
    projectNames: first.projects.map((project) => project.name),
    taskCount: first.projects.reduce((sum, project) => sum + project.tasks.length, 0),
    defaultProjectNames: defaults.projects.map((project) => project.name),
    defaultTaskCount: defaults.projects.reduce((sum, project) => sum + project.tasks.length, 0),
    settingsAreDefault: canonical(first.settings) === canonical(createDefaultSettings()),
    theme: first.settings.theme,
  }
  // Loading never writes: the stored text is still what it was at start.
  const stored = await outcome(invoke<string | null>('load_workspace'))
  report.storedAtStart = stored.ok ? (stored.value === null ? null : stored.value.length) : stored

  const marked = structuredClone(first) as Workspace & { persistenceProbe?: unknown }
  delete marked.persistenceProbe
  marked.projects[0].name = projectName
  marked.settings.theme = 'dark'
  marked.settings.userName = 'Prøve'
  const savedText = JSON.stringify(marked)
  report.savedText = savedText
  const between = structuredClone(marked)
  between.settings.userName = 'Mellemtrin'
  const refused = { ...marked, schemaVersion: 2 } as unknown as Workspace
  const saves = timed('three saves', async () => {
    const pending = [saveWorkspace(between), saveWorkspace(refused), saveWorkspace(marked)]
    // A change after the call must not reach the stored text.
    marked.projects[0].name = 'Ændret efter kaldet'
    return Promise.all(pending.map((save) => outcome(save)))
  })
  report.saves = await saves
  report.waited = await outcome(waitForSaves())
  const expected = JSON.parse(savedText) as Workspace

  const reloaded = await timed('loadWorkspace after save', loadWorkspace)
  report.reloadEqual = canonical(reloaded) === canonical(expected)

  const created = await timed('createBackup', () => outcome(createBackup()))
  report.backupName = created
  if (!created.ok) return expected
  const listed = await timed('listBackups', () => outcome(listBackups()))
  report.list = listed
  const raw = await timed('read_backup', () => outcome(invoke<string>('read_backup', { name: created.value })))
  report.rawBackup = raw
  const read = await timed('readBackup', () => outcome(readBackup(created.value)))
  report.backupEqual = read.ok ? canonical(read.value) === canonical(reloaded) : read
  report.missing = await outcome(readBackup('vestrand-1.backup'))
  if (listed.ok && listed.value.length > 1) {
    report.oldest = await outcome(invoke<string>('read_backup', { name: listed.value[listed.value.length - 1].name }))
  }
  return expected
}

async function main() {
  let last: Workspace = createDefaultWorkspace()
  try {
    last = await run()
  } catch (error) {
    report.error = error instanceof Error ? `${error.name}: ${error.message}\n${error.stack ?? ''}` : String(error)
  }
  document.getElementById('root')!.textContent = JSON.stringify(report, null, 2)
  await saveWorkspace({ ...last, persistenceProbe: report } as Workspace)
  await waitForSaves()
  await platform.destroyWindow()
}

void main()
