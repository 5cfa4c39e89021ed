// The interface's acceptance of a workspace held against the host's own check of its saved text, over generated
// and mutated workspaces, as the page saves them and as other writers may have stored them. Needs the host's check as a program, `host_validate_cli` of the C++ build: CTest runs this
// file as host.workspace_agreement with VESTRAND_VALIDATE_CLI naming it; without that variable the file is skipped.
import { spawnSync } from 'node:child_process'
import { existsSync } from 'node:fs'
import { describe, expect, it } from 'vitest'
import { addDays } from './dates'
import { createDefaultSettings, createDefaultWorkspace, createPhase, createProject, createTask } from './factories'
import { parseWorkspace, type Project, type Workspace } from './schema'
import { assertReadable, maxWorkspaceBytes, storedTextIssues } from './stored-text'

const cli = process.env.VESTRAND_VALIDATE_CLI ?? ''

/** The host's verdict on each text: null when it accepts, else its message. */
function hostVerdicts(texts: string[]): (string | null)[] {
  const records = texts.flatMap((text) => {
    const bytes = Buffer.from(text, 'utf8')
    return [Buffer.from(`${bytes.length}\n`), bytes]
  })
  const run = spawnSync(cli, { input: Buffer.concat(records), maxBuffer: 64 * 1024 * 1024 })
  if (run.status !== 0) throw new Error(`host_validate_cli failed: ${run.stderr}`)
  const lines = run.stdout.toString('utf8').trimEnd().split('\n')
  expect(lines).toHaveLength(texts.length)
  return lines.map((line) => (line === 'ok' ? null : (JSON.parse(line.slice('refused '.length)) as string)))
}

/** What the store checks of a workspace: whether the records pass, and what the text rule refuses. */
function interfaceVerdict(workspace: unknown, text: string): { schema: boolean; text: string[] } {
  let schema = true
  try {
    parseWorkspace(workspace)
  } catch {
    schema = false
  }
  return { schema, text: storedTextIssues(workspace, text).map((issue) => issue.message) }
}

// A small seeded generator, so a failure names a case that can be run again.
function random(seed: number) {
  let state = seed >>> 0
  const next = () => {
    state = (state + 0x6d2b79f5) >>> 0
    let t = state
    t = Math.imul(t ^ (t >>> 15), t | 1)
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61)
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296
  }
  const below = (n: number) => Math.floor(next() * n)
  const pick = <T,>(items: readonly T[]): T => items[below(items.length)]
  return { next, below, pick }
}
type Random = ReturnType<typeof random>

// Characters that JSON writers and UTF-8 readers treat specially, halves of pairs among them.
const pieces = [
  'a', 'Z', ' ', '"', '\\', '/', '\u0000', '\u0001', '\u001f', '\u007f', '\u0080', 'æ', 'ø', 'å', '€', '✓',
  '\u2028', '\u2029', '\ufeff', '\ufdd0', '\ufffe', '\uffff', '😀', '𝄞', '\u{10ffff}', '\ud800', '\udbff', '\udc00',
  '\udfff', '\ude00\ud83d', '\\ud800', '\\u0000',
]

function text(rng: Random): string {
  let out = ''
  for (let i = rng.below(12); i > 0; i -= 1) out += rng.pick(pieces)
  return out
}

function value(rng: Random, depth: number): unknown {
  switch (depth > 3 ? rng.below(4) : rng.below(6)) {
    case 0: return text(rng)
    case 1: return rng.pick([0, -0, 1, -1.5, 1e21, 5e-324, Number.MAX_SAFE_INTEGER, 1.7976931348623157e308])
    case 2: return rng.pick([true, false])
    case 3: return null
    case 4: return Array.from({ length: rng.below(3) }, () => value(rng, depth + 1))
    default: return Object.fromEntries(Array.from({ length: rng.below(3) }, () => [text(rng), value(rng, depth + 1)]))
  }
}

function project(rng: Random, index: number): Project {
  const start = addDays('2026-01-05', rng.below(400))
  const made = createProject(`Projekt ${index}`, start, addDays(start, 20 + rng.below(60)), rng.pick(['empty', 'school', 'software']))
  if (made.phases.length === 0) made.phases = [createPhase()]
  for (let i = rng.below(6); i > 0; i -= 1) {
    const task = createTask(made, rng.pick(made.phases).id, addDays(start, rng.below(15)), rng.below(400))
    task.tags = ['a', 'b'].slice(0, rng.below(3))
    task.checklist = [{ id: `c${i}`, title: 'Punkt', done: rng.next() < 0.5 }]
    task.links = ['https://example.org']
    made.tasks.push(task)
  }
  if (made.tasks.length > 1) made.dependencies.push({ id: 'd1', source: made.tasks[0].id, target: made.tasks[1].id, type: 'depends' })
  made.milestones.push({ id: 'm1', name: 'Milepæl', date: start, color: '#a18775', description: '', icon: 'flag', type: null, locked: false })
  return made
}

// Each edit puts a generated text or value into one place of the workspace, as an edit or an import could.
const edits: ((workspace: Workspace, rng: Random) => void)[] = [
  (w, rng) => void (rng.pick(w.projects).name = text(rng) || 'x'),
  (w, rng) => void (rng.pick(w.projects).description = text(rng)),
  (w, rng) => void (rng.pick(w.projects).color = text(rng)),
  (w, rng) => void (rng.pick(w.projects).id = text(rng) || 'y'),
  (w, rng) => void (rng.pick(rng.pick(w.projects).phases).name = text(rng) || 'x'),
  (w, rng) => void (rng.pick(rng.pick(w.projects).milestones).color = text(rng)),
  (w, rng) => void (rng.pick(rng.pick(w.projects).milestones).name = text(rng)),
  (w, rng) => {
    const tasks = rng.pick(w.projects).tasks
    if (tasks.length > 0) Object.assign(rng.pick(tasks), { title: text(rng) || 'x', notes: text(rng), tags: [text(rng)], links: [text(rng)] })
  },
  (w, rng) => {
    const tasks = rng.pick(w.projects).tasks
    if (tasks.length > 0) rng.pick(tasks).checklist.push({ id: text(rng), title: text(rng), done: false })
  },
  (w, rng) => void (w.settings.userName = text(rng)),
  (w, rng) => void (w.settings.backupDirectory = text(rng)),
  (w, rng) => void w.folders.push({ id: text(rng), name: text(rng) || 'x', color: '#ab83b4' }),
  // Keys no record defines: the store keeps the edited copy as it is, so they reach the saved text.
  (w, rng) => void Object.assign(rng.pick<object>([w, w.settings, rng.pick(w.projects), rng.pick(w.projects).board]), { [text(rng)]: value(rng, 0) }),
  (w, rng) => void Object.assign(rng.pick(w.projects), JSON.parse('{"__proto__": {"a": 1}}') as object),
  (w, rng) => void (rng.pick(w.projects).tasks.forEach((task) => (task.y = rng.pick([0, -0, 1e21, 5e-324, 1.7976931348623157e308])))),
  (w) => void w.projects.push(structuredClone(w.projects[0])),
]

function generated(seed: number): Workspace {
  const rng = random(seed)
  const workspace: Workspace =
    seed % 5 === 0
      ? createDefaultWorkspace()
      : { schemaVersion: 1, projects: Array.from({ length: 1 + rng.below(3) }, (_, i) => project(rng, i)), folders: [], settings: createDefaultSettings() }
  for (let i = rng.below(4); i > 0; i -= 1) rng.pick(edits)(workspace, rng)
  return workspace
}

/** The page's verdict on one text: whether the records pass, whether the text rule takes it, and what to show of it. */
interface Verdict {
  schema: boolean
  taken: boolean
  shown: unknown
}

/** How the page reads a stored text: the records checked, and the text rule over the value as read, keys included. */
function readingVerdict(text: string): Verdict {
  const value: unknown = JSON.parse(text)
  let schema = true
  try {
    parseWorkspace(value)
  } catch {
    schema = false
  }
  try {
    assertReadable(value, text)
  } catch (error) {
    return { schema, taken: false, shown: String(error) }
  }
  return { schema, taken: true, shown: text.slice(0, 200) }
}

/** Among the texts whose records pass, the page's text rule takes exactly what the host takes. */
function expectAgreement(seeds: number[], host: (string | null)[], verdict: (index: number) => Verdict) {
  const tally = { taken: 0, refusedByText: 0, refusedBySchema: 0 }
  const disagreements: { seed: number; page: unknown; host: string | null }[] = []
  seeds.forEach((seed, i) => {
    const { schema, taken, shown } = verdict(i)
    if (!schema) {
      tally.refusedBySchema += 1
      return
    }
    tally[taken ? 'taken' : 'refusedByText'] += 1
    if (taken !== (host[i] === null)) disagreements.push({ seed, page: shown, host: host[i] })
  })
  expect(disagreements).toEqual([])
  // The generator reaches every outcome, so agreement is not agreement over nothing.
  expect(tally.taken).toBeGreaterThan(100)
  expect(tally.refusedByText).toBeGreaterThan(20)
  expect(tally.refusedBySchema).toBeGreaterThan(20)
}

// JSON as another program may write it in UTF-8: any character escaped or not, the hex digits in either case, a pair
// escaped as two halves or written whole; the lone halves it cannot write raw are escaped.
function otherWriter(value: unknown, rng: Random): string {
  const escape = (unit: number) => {
    const hex = unit.toString(16).padStart(4, '0')
    return '\\u' + (rng.next() < 0.5 ? hex : hex.toUpperCase())
  }
  const string = (text: string) => {
    let out = '"'
    for (const char of text) {
      const lone = char.length === 1 && !char.isWellFormed()
      if (lone || char === '"' || char === '\\' || char < ' ' || rng.next() < 0.3) {
        for (let i = 0; i < char.length; i += 1) out += escape(char.charCodeAt(i))
      } else {
        out += char
      }
    }
    return out + '"'
  }
  const write = (item: unknown): string => {
    if (typeof item === 'string') return string(item)
    if (Array.isArray(item)) return '[' + item.map((element) => (element === undefined ? 'null' : write(element))).join(',') + ']'
    if (typeof item === 'object' && item !== null) {
      const members = Object.entries(item).filter(([, member]) => member !== undefined)
      return '{' + members.map(([key, member]) => string(key) + ':' + write(member)).join(',') + '}'
    }
    return JSON.stringify(item)
  }
  return write(value)
}

/** A workspace whose saved text is `bytes` UTF-8 bytes long, filled up with `filler`. */
function sized(bytes: number, filler: string): { workspace: Workspace; text: string } {
  const workspace = createDefaultWorkspace()
  workspace.projects[0].description = ''
  const base = Buffer.byteLength(JSON.stringify(workspace))
  const room = bytes - base
  const width = Buffer.byteLength(filler)
  workspace.projects[0].description = filler.repeat(Math.floor(room / width)) + 'x'.repeat(room % width)
  const text = JSON.stringify(workspace)
  expect(Buffer.byteLength(text)).toBe(bytes)
  return { workspace, text }
}

describe.skipIf(cli === '' || !existsSync(cli))('the host stores every workspace the interface takes', () => {
  it('agrees over generated and mutated workspaces', () => {
    const seeds = Array.from({ length: 600 }, (_, i) => i + 1)
    const workspaces = seeds.map(generated)
    const texts = workspaces.map((workspace) => JSON.stringify(workspace))
    expectAgreement(seeds, hostVerdicts(texts), (i) => {
      const verdict = interfaceVerdict(workspaces[i], texts[i])
      return { schema: verdict.schema, taken: verdict.text.length === 0, shown: verdict.text }
    })
  })

  it('agrees on stored texts that other writers escaped their own way', () => {
    const seeds = Array.from({ length: 600 }, (_, i) => i + 1)
    const texts = seeds.map((seed) => otherWriter(generated(seed), random(-seed)))
    expectAgreement(seeds, hostVerdicts(texts), (i) => readingVerdict(texts[i]))
  })

  it.each([
    ['x', 0],
    ['x', 1],
    ['€', 1],
    ['😀', 0],
  ])('agrees on the size limit, filled with %s, %i byte(s) past it', (filler, over) => {
    const { workspace, text } = sized(maxWorkspaceBytes + over, filler)
    const [host] = hostVerdicts([text])
    expect(interfaceVerdict(workspace, text)).toEqual({ schema: true, text: over ? ['Data overstiger 50 MB'] : [] })
    expect(host).toBe(over ? 'Data exceeds 50 MB' : null)
  })
})
