import { afterEach, describe, expect, it, vi } from 'vitest'
import { createDefaultWorkspace, createProject, projectTemplates, type ProjectTemplate } from '../model/factories'
import { parseWorkspace, type Project, type Workspace } from '../model/schema'
import { basicProject, emptyProject, fixtureWorkspace, manyProject, manyWorkspace } from '../../tests/harness/pages/board-fixtures'
import { applyChange } from './testing/text-changes'
import { savedText, textChange, workspaceText } from './workspace-text'

type Json = Record<string, unknown>

// Replaces one project as an edit does: the other projects stay the same objects.
function withProject(workspace: Workspace, index: number, edit: (project: Project) => Project): Workspace {
  return { ...workspace, projects: workspace.projects.map((project, at) => (at === index ? edit(project) : project)) }
}

const odd = (): Json => ({
  settings: { userName: 'Æ 🚀 \u2028 "citat" \\ \n\t\u0000', uiScale: -0 },
  schemaVersion: 1,
  extra: { nested: [undefined, () => 1, Symbol('s'), NaN, Infinity, 1e21, -0] },
  skipped: undefined,
  fn: () => 1,
  projects: [
    { id: 'a', tasks: [{ title: 'lone \ud800 surrogate' }], phases: [], board: { when: new Date(0) } },
    undefined,
    null,
    7,
    'tekst',
    [],
    { id: 'b', tasks: 'not a list', name: undefined },
  ],
  folders: [],
})

const fixtures: [string, () => unknown][] = [
  ['the default workspace', () => createDefaultWorkspace()],
  ...(Object.keys(projectTemplates) as ProjectTemplate[]).map((template): [string, () => unknown] => [
    `a new ${template} project`,
    () => fixtureWorkspace(createProject('Plan', '2025-01-06', '2025-03-01', template)),
  ]),
  ['the board harness project', () => fixtureWorkspace(basicProject())],
  ['the empty board harness project', () => fixtureWorkspace(emptyProject())],
  ['the board harness project of 300 cards', () => fixtureWorkspace(manyProject(300))],
  ['the benchmarks workspace, smaller', () => manyWorkspace(6, 30)],
  ['the same, normalised', () => parseWorkspace(manyWorkspace(6, 30))],
  ['a document with odd values, keys in odd order and non-records among the projects', odd],
  ['a workspace without projects', () => ({ schemaVersion: 1, folders: [] })],
  ['projects that are no list', () => ({ schemaVersion: 1, projects: { id: 'p' } })],
  ['no record at all', () => [1, 'to']],
]

describe('workspaceText', () => {
  afterEach(() => {
    vi.restoreAllMocks()
  })

  it.each(fixtures)('is JSON.stringify to the byte for %s, built afresh and from kept texts', (_label, build) => {
    const value = build()
    expect(workspaceText(value)).toBe(JSON.stringify(value))
    expect(workspaceText(value)).toBe(JSON.stringify(value))
  })

  it('stays equal to JSON.stringify through a run of edits, undos and the same project twice', () => {
    let workspace = parseWorkspace(manyWorkspace(5, 20))
    const history: Workspace[] = []
    const edits: ((w: Workspace) => Workspace)[] = [
      (w) => withProject(w, 2, (p) => ({ ...p, tasks: p.tasks.map((t, i) => (i === 3 ? { ...t, title: 'Ændret 🚀' } : t)) })),
      (w) => withProject(w, 0, (p) => ({ ...p, lastOpened: '2026-01-01T00:00:00.000Z' })),
      (w) => withProject(w, 4, (p) => ({ ...p, tasks: p.tasks.slice(1), dependencies: [] })),
      (w) => ({ ...w, projects: [...w.projects].reverse() }),
      (w) => ({ ...w, projects: [w.projects[1], ...w.projects] }),
      (w) => ({ ...w, settings: { ...w.settings, userName: 'Ida' } }),
      (w) => ({ ...w, projects: w.projects.slice(2) }),
    ]
    for (const edit of edits) {
      history.push(workspace)
      workspace = edit(workspace)
      expect(workspaceText(workspace)).toBe(JSON.stringify(workspace))
    }
    for (const earlier of history.reverse()) expect(workspaceText(earlier)).toBe(JSON.stringify(earlier))
  })

  it('serialises only the records an edit replaced, however large the workspace', () => {
    const workspace = parseWorkspace(manyWorkspace(20, 50))
    workspaceText(workspace)
    const edited = withProject(workspace, 7, (p) => ({ ...p, tasks: p.tasks.map((t, i) => (i === 0 ? { ...t, title: 'Ny' } : t)) }))
    const stringify = vi.spyOn(JSON, 'stringify')
    const text = workspaceText(edited)
    // A second edit of the same project, as typing in a title makes them.
    const again = withProject(edited, 7, (p) => ({ ...p, tasks: p.tasks.map((t, i) => (i === 0 ? { ...t, title: 'Nye' } : t)) }))
    const againText = workspaceText(again)
    // Small settings records are written afresh each time; no list and no other task is.
    const written = stringify.mock.calls.map(([value]) => value)
    const largeOrTasks = written.filter((value) => (Array.isArray(value) ? value.length > 0 : typeof value === 'object' && value !== null && 'phaseId' in value))
    stringify.mockRestore()
    expect(largeOrTasks).toEqual([edited.projects[7].tasks[0], again.projects[7].tasks[0]])
    expect(largeOrTasks[0]).toBe(edited.projects[7].tasks[0])
    expect(text).toBe(JSON.stringify(edited))
    expect(againText).toBe(JSON.stringify(again))
  })

  it('marks a lone surrogate wherever an edit puts it, and clears the mark when the edit is undone', () => {
    const base = parseWorkspace(manyWorkspace(4, 10))
    const half = '\ud83d'
    const cases: [string, Workspace][] = [
      ['nowhere', base],
      ['a task title', withProject(base, 1, (p) => ({ ...p, tasks: p.tasks.map((t, i) => (i === 2 ? { ...t, title: `x${half}` } : t)) }))],
      ['a project name', withProject(base, 3, (p) => ({ ...p, name: half }))],
      ['a key of a project', withProject(base, 0, (p) => ({ ...p, [half]: 1 }) as Project)],
      ['the settings', { ...base, settings: { ...base.settings, userName: `${half}!` } }],
      ['a whole emoji only', withProject(base, 2, (p) => ({ ...p, name: '🚀' }))],
      ['nowhere again', base],
    ]
    for (const [where, workspace] of cases) {
      const saved = savedText(workspace)
      expect(saved.text, where).toBe(JSON.stringify(workspace))
      expect(saved.loneSurrogate, where).toBe(saved.text.includes('\\ud'))
    }
  })

  it('throws where JSON.stringify throws', () => {
    const cyclic = createDefaultWorkspace() as unknown as Json
    ;(cyclic.projects as Json[])[0].back = cyclic
    expect(() => JSON.stringify(cyclic)).toThrow(TypeError)
    expect(() => workspaceText(cyclic)).toThrow(TypeError)
    const big = { ...createDefaultWorkspace(), settings: { amount: 1n } }
    expect(() => workspaceText(big)).toThrow(TypeError)
  })
})

describe('textChange', () => {
  const utf8 = (value: unknown) => Buffer.byteLength(JSON.stringify(value))
  const editTask = (index: number, taskIndex: number, patch: Partial<Project['tasks'][number]>) => (w: Workspace) =>
    withProject(w, index, (p) => ({ ...p, tasks: p.tasks.map((t, i) => (i === taskIndex ? { ...t, ...patch } : t)) }))

  // Non-ASCII text ahead of every edit, so byte offsets and character offsets part early.
  function fixture(): Workspace {
    const workspace = parseWorkspace(manyWorkspace(3, 6))
    workspace.settings.userName = 'Søren Ærø'
    workspace.projects.forEach((project, p) => {
      project.name = `Æbler, øl og å ${p} €`
      project.tasks.forEach((task, t) => {
        task.title = `Opgave ${t} 🚀 på øen`
        task.description = t % 2 ? 'Pris 12 € – “citat”' : 'Ålborg 🧭'
      })
    })
    return parseWorkspace(workspace)
  }

  // Each edit with the most bytes its change may span, old and new; none where only correctness counts.
  const edits: [string, (w: Workspace) => Workspace, (w: Workspace) => number | undefined][] = [
    ['one task’s description', editTask(2, 4, { description: 'Ny beskrivelse 💡 æøå' }), (w) => utf8(w.projects[2].tasks[4]) + 40],
    ['one task’s title in the first project', editTask(0, 0, { title: '€€€ 👩‍👩‍👧 😀' }), (w) => utf8(w.projects[0].tasks[0]) + 40],
    ['one letter of a title, the length kept', editTask(1, 2, { title: 'Opgave 2 🚀 på øer' }), (w) => utf8(w.projects[1].tasks[2])],
    ['a task added at the end', (w) => withProject(w, 1, (p) => ({ ...p, tasks: [...p.tasks, { ...p.tasks[0], id: 'ny', title: 'Ny ø' }] })), (w) => utf8(w.projects[1].tasks[0]) + 20],
    ['a task removed from the middle', (w) => withProject(w, 1, (p) => ({ ...p, tasks: p.tasks.filter((_t, i) => i !== 3) })), (w) => utf8(w.projects[1].tasks[3]) + 1],
    ['a project’s tasks reversed', (w) => withProject(w, 2, (p) => ({ ...p, tasks: [...p.tasks].reverse() })), (w) => utf8(w.projects[2].tasks)],
    ['a project’s name', (w) => withProject(w, 1, (p) => ({ ...p, name: 'Åens projekt 🌊' })), (w) => utf8(w.projects[1]) - utf8(w.projects[1].tasks) - utf8(w.projects[1].dependencies)],
    ['a project added', (w) => ({ ...w, projects: [...w.projects.slice(0, 1), { ...w.projects[0], id: 'kopi' }, ...w.projects.slice(1)] }), (w) => utf8(w.projects[0]) + 1],
    ['a project removed', (w) => ({ ...w, projects: w.projects.slice(1) }), (w) => utf8(w.projects[0]) + 1],
    ['two projects swapped', (w) => ({ ...w, projects: [w.projects[1], w.projects[0], w.projects[2]] }), (w) => utf8(w.projects[0]) + utf8(w.projects[1]) + 1],
    ['the settings', (w) => ({ ...w, settings: { ...w.settings, userName: 'Zoë €' } }), (w) => utf8({ ...w, projects: [] })],
    ['nothing', (w) => w, () => 0],
    ['an equal copy of every object', (w) => structuredClone(w), () => undefined],
    ['back to an older workspace after three edits', (w) => w, () => undefined],
    ['everything', () => parseWorkspace(manyWorkspace(2, 3)), () => undefined],
  ]

  it.each(edits)('applied to the UTF-8 bytes of the old text gives the new text, within bounds: %s', (label, edit, bound) => {
    let held = fixture()
    const original = held
    if (label.startsWith('back to')) held = [edits[0][1], edits[4][1], edits[9][1]].reduce((w, step) => step(w), held)
    const next = label.startsWith('back to') ? original : edit(held)
    const before = savedText(held)
    const after = savedText(next)
    const change = textChange(before, after)
    expect(applyChange(JSON.stringify(held), change)).toBe(JSON.stringify(next))
    expect(after.bytes).toBe(utf8(next))
    const most = bound(held)
    if (most !== undefined) {
      expect(change.to - change.from).toBeLessThanOrEqual(most)
      expect(Buffer.byteLength(change.text)).toBeLessThanOrEqual(most + 40)
    }
  })

  it('follows a seeded run of random edits, with some saves failing, at every byte', () => {
    let seed = 20_261_216
    const random = () => (seed = (seed * 48271) % 2147483647) / 2147483647
    const pick = <T,>(list: readonly T[]): T => list[Math.floor(random() * list.length)]
    const letters = ['a', 'Z', ' ', 'æ', 'Ø', 'å', '€', '🚀', '👩‍💻', '"', '\\', '\n', '\u2028', '\u0000', 'ſ']
    const words = () => Array.from({ length: 1 + Math.floor(random() * 12) }, () => pick(letters)).join('')
    const anyProject = (w: Workspace) => Math.floor(random() * w.projects.length)
    const steps: ((w: Workspace, history: Workspace[]) => Workspace)[] = [
      (w) => (w.projects.length === 0 ? w : withProject(w, anyProject(w), (p) => (p.tasks.length === 0 ? p : { ...p, tasks: p.tasks.map((t, i) => (i === Math.floor(random() * p.tasks.length) ? { ...t, title: words() } : t)) }))),
      (w) => (w.projects.length === 0 ? w : withProject(w, anyProject(w), (p) => ({ ...p, tasks: [...p.tasks, { ...(p.tasks[0] ?? fixture().projects[0].tasks[0]), id: words(), description: words() }] }))),
      (w) => (w.projects.length === 0 ? w : withProject(w, anyProject(w), (p) => ({ ...p, tasks: p.tasks.filter(() => random() > 0.2) }))),
      (w) => (w.projects.length === 0 ? w : withProject(w, anyProject(w), (p) => ({ ...p, tasks: [...p.tasks].sort(() => random() - 0.5), name: words() }))),
      (w) => ({ ...w, projects: [...w.projects, { ...fixture().projects[0], id: words(), name: words() }] }),
      (w) => ({ ...w, projects: w.projects.filter(() => random() > 0.25) }),
      (w) => ({ ...w, projects: [...w.projects].sort(() => random() - 0.5) }),
      (w) => ({ ...w, settings: { ...w.settings, userName: words() } }),
      (_w, history) => pick(history),
      (w) => w,
    ]
    let workspace = fixture()
    const history = [workspace]
    let held = { workspace, saved: savedText(workspace) }
    for (let round = 0; round < 400; round += 1) {
      workspace = pick(steps)(workspace, history)
      history.push(workspace)
      const saved = savedText(workspace)
      const change = textChange(held.saved, saved)
      const text = JSON.stringify(workspace)
      expect(applyChange(JSON.stringify(held.workspace), change), `round ${round}`).toBe(text)
      expect(saved.bytes).toBe(Buffer.byteLength(text))
      // A failed save leaves the host with the text it held.
      if (random() > 0.2) held = { workspace, saved }
    }
  })
})
