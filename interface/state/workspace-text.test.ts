import { afterEach, describe, expect, it, vi } from 'vitest'
import { createDefaultWorkspace, createProject, projectTemplates, type ProjectTemplate } from '../model/factories'
import { parseWorkspace, type Project, type Workspace } from '../model/schema'
import { basicProject, emptyProject, fixtureWorkspace, manyProject, manyWorkspace } from '../../tests/harness/pages/board-fixtures'
import { savedText, workspaceText } from './workspace-text'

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
