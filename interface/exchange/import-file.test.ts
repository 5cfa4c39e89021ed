import { describe, expect, test } from 'vitest'
import { createProject, createTask, createPhase } from '../model/factories'
import type { Project } from '../model/schema'
import { projectFileText } from './data-export'
import { loadImportFile, type ImportSource } from './import-file'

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
    ['half a character in the name', envelope({}, (p) => (p.name = 'Plan \ud800')), 'Ugyldig Vestrand-projektfil'],
    ['a pair in reverse order in a title', envelope({}, (p) => (p.tasks[0].title = '\ude00\ud83d')), 'Ugyldig Vestrand-projektfil'],
    ['half a character in a key the project drops', envelope({ ['note\udc00']: 1 }), 'Ugyldig Vestrand-projektfil'],
  ])('refuses %s', async (_, text, error) => {
    expect((await load(source('plan.json', text))).result).toEqual({ error })
  })

  test('a whole pair imports, raw or as escapes in upper case', async () => {
    const { result } = await load(source('plan.json', good.replace('"Plan"', '"Plan 😀 \\uD83D\\uDE00"')))
    expect('project' in result && result.project.name).toBe('Plan 😀 😀')
  })

  test('an escaped control character is valid JSON and imports', async () => {
    const { result } = await load(source('plan.json', good.replace('"Plan"', '"Pl\\u0001an"')))
    expect('project' in result && result.project.name).toBe('Pl\u0001an')
  })
})
