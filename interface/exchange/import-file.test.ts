import { describe, expect, test } from 'vitest'
import { createProject, createTask, createPhase, createDefaultWorkspace } from '../model/factories'
import type { Project } from '../model/schema'
import { projectFileText } from './data-export'
import { importProjects, importRefused, loadImportFile, type ImportSource } from './import-file'

function project(name = 'Plan'): Project {
  const p = createProject(name, '2025-03-03', '2025-03-30')
  p.phases = [createPhase('Grundlag')]
  p.tasks = [createTask(p, p.phases[0].id, '2025-03-04')]
  return p
}

// A file-like source whose text arrives in two progress steps.
function source(name: string, text: string, size = text.length): ImportSource & { reads: number } {
  const fake = {
    name,
    size,
    reads: 0,
    async read(onProgress: (loaded: number, total: number) => void) {
      fake.reads++
      onProgress(size / 2, size)
      onProgress(size, size)
      return text
    },
  }
  return fake
}

async function load(file: ImportSource | undefined) {
  const progress: number[] = []
  const result = await loadImportFile(file, (value) => progress.push(value))
  return { result, progress }
}

describe('loadImportFile', () => {
  const good = projectFileText(project())

  test('a project file is read with progress and validated', async () => {
    const { result, progress } = await load(source('plan.vestrand-projekt', good))
    expect(progress).toEqual([0, 35, 70, 80])
    expect('project' in result && result.project.name).toBe('Plan')
  })

  test.each<[string, string, number, string]>([
    ['the size before the name', 'photo.png', 50_000_001, 'Error: Fil større end 50 MB'],
    ['a .bak suffix', 'plan.vestrand-projekt.bak', 10, 'Error: Vælg en Vestrand-projektfil'],
  ])('refuses %s without reading', async (_, name, size, error) => {
    const file = source(name, good, size)
    const { result, progress } = await load(file)
    expect(result).toEqual({ error })
    expect([file.reads, progress]).toEqual([0, []])
  })

  test.each(['PLAN.JSON', 'Plan.Vestrand-Projekt', 'plan.TARNVIK'])('accepts the name %s', async (name) => {
    expect('project' in (await load(source(name, good))).result).toBe(true)
  })

  test('exactly 50,000,000 bytes are read', async () => {
    const file = source('plan.json', good, 50_000_000)
    expect('project' in (await load(file)).result).toBe(true)
    expect(file.reads).toBe(1)
  })

  test('no file, or a read that fails', async () => {
    expect((await load(undefined)).result).toEqual({ error: 'Error: Filen kunne ikke læses' })
    const failing: ImportSource = { name: 'plan.json', size: 5, read: () => Promise.reject(new Error('Filen kunne ikke læses')) }
    expect((await load(failing)).result).toEqual({ error: 'Error: Filen kunne ikke læses' })
  })

  const envelope = (patch: Record<string, unknown>, change: (p: Project) => void = () => undefined) => {
    const p = project()
    change(p)
    return JSON.stringify({ schemaVersion: 1, format: 'vestrand-project', project: p, ...patch })
  }
  test.each<[string, string, string]>([
    ['an empty file', '', 'Filen indeholder ugyldig JSON'],
    ['text that is not JSON', 'Plan; opgaver', 'Filen indeholder ugyldig JSON'],
    ['a raw control character in a string', good.replace('"Plan"', '"Pl\u0001an"'), 'Filen indeholder ugyldig JSON'],
    ['schemaVersion 2', envelope({ schemaVersion: 2 }), 'Ugyldig Vestrand-projektfil'],
    ['another format', envelope({ format: 'other' }), 'Ugyldig Vestrand-projektfil'],
    ['no project', envelope({ project: undefined }), 'Ugyldig Vestrand-projektfil'],
    ['a name of 501 characters', envelope({}, (p) => (p.name = 'x'.repeat(501))), 'Ugyldig Vestrand-projektfil'],
    ['a task outside the period', envelope({}, (p) => (p.tasks[0].deadline = '2025-04-02')), 'Ugyldig Vestrand-projektfil'],
  ])('refuses %s', async (_, text, error) => {
    expect((await load(source('plan.json', text))).result).toEqual({ error })
  })

  test('an escaped control character is valid JSON and imports', async () => {
    const { result } = await load(source('plan.json', good.replace('"Plan"', '"Pl\\u0001an"')))
    expect('project' in result && result.project.name).toBe('Pl\u0001an')
  })
})

describe('importProjects', () => {
  test('new projects get fresh ids, " — import" once after a taken name, and keep only folders that exist here', () => {
    const workspace = createDefaultWorkspace()
    workspace.folders = [{ id: 'f-here', name: 'Her', color: '#ab83b4' }]
    workspace.projects = [project('Plan'), project('Plan — import')]
    const incoming = [project('Plan'), project('Plan'), project('Ny')]
    incoming[0].folderId = 'f-here'
    incoming[1].folderId = 'f-elsewhere'
    const ids = importProjects(workspace, incoming, null)
    expect(workspace.projects.map((p) => [p.name, p.folderId])).toEqual([
      ['Plan', null],
      ['Plan — import', null],
      ['Plan — import', 'f-here'],
      ['Plan — import', null],
      ['Ny', null],
    ])
    expect(workspace.projects.slice(2).map((p) => p.id)).toEqual(ids)
    expect(new Set([...ids, ...incoming.map((p) => p.id)]).size).toBe(6)
    expect(workspace.projects[2].tasks).toEqual(incoming[0].tasks)
  })

  test('a replace keeps the open project\'s id and place and takes the file\'s name', () => {
    const workspace = createDefaultWorkspace()
    workspace.projects = [project('A'), project('Open'), project('C')]
    const open = workspace.projects[1]
    const file = project('Fra fil')
    file.folderId = 'f-elsewhere'
    expect(importProjects(workspace, [file], open.id)).toEqual([open.id])
    expect(workspace.projects.map((p) => [p.name, p.id === open.id, p.folderId])).toEqual([
      ['A', false, null],
      ['Fra fil', true, null],
      ['C', false, null],
    ])
  })
})

describe('importRefused', () => {
  // The workspace as `change` left it, with the open project second in the list.
  function open(): { workspace: ReturnType<typeof createDefaultWorkspace>; current: Project } {
    const workspace = createDefaultWorkspace()
    workspace.folders = [{ id: 'f-here', name: 'Her', color: '#ab83b4' }]
    workspace.projects = [project('A'), project('Open'), project('C')]
    workspace.projects[1].folderId = 'f-here'
    return { workspace, current: workspace.projects[1] }
  }

  test.each<[string, boolean, (current: Project) => Project[], boolean, boolean]>([
    ['an applied import', true, (current) => [structuredClone(current)], false, false],
    ['new projects that were not added', false, (current) => [structuredClone(current)], false, true],
    ['a replace by identical content', false, (current) => [structuredClone(current)], true, false],
    ['a replace by a file of another name that was not applied', false, (current) => [{ ...structuredClone(current), name: 'Fra fil' }], true, true],
    ['a replace that would move the project out of its folder', false, (current) => [{ ...structuredClone(current), folderId: 'f-elsewhere' }], true, true],
  ])('%s', (_, applied, files, replace, refused) => {
    const { workspace, current } = open()
    const before = structuredClone(workspace)
    expect(importRefused(applied, workspace, files(current), replace ? current.id : null)).toBe(refused)
    expect(workspace).toEqual(before)
  })
})
