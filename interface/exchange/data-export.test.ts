import { describe, expect, test } from 'vitest'
import { createPhase, createProject, createTask } from '../model/factories'
import { parseProjectFile, type Project, type Task } from '../model/schema'
import { buildCsv, exportCsv, exportProjectFile, projectFileText } from './data-export'

function fixture(): Project {
  const project = createProject('Plan: Q1/Q2', '2025-03-03', '2025-03-30')
  const phase = { ...createPhase('Grundlag'), id: 'ph' }
  project.phases = [phase]
  const task = (patch: Partial<Task>): Task => ({ ...createTask(project, 'ph', '2025-03-04'), deadline: '2025-03-06', ...patch })
  project.tasks = [
    task({ title: '=2+2', description: '-minus', status: 'completed', completedAt: '2025-03-06T10:00:00.000Z', estimate: 1.5, actual: 12 }),
    task({ title: 'Hej "du"', description: 'Linje et\nLinje to', tags: ['a', 'b', '-c'], priority: 'high', status: 'blocked' }),
    task({ title: '+plus', description: '@at', phaseId: 'gone', estimate: 0.1, actual: 0 }),
    task({ title: '\tfane', description: '\rretur', status: 'progress', priority: 'low' }),
    task({ title: ' =mellemrum', description: 'æøå ; semikolon', status: 'delayed', tags: ['=x'] }),
  ]
  return project
}

describe('buildCsv', () => {
  test('writes every task with its guards, quotes and raw line breaks', () => {
    expect(buildCsv(fixture()).split('\r\n')).toEqual([
      '"Title";"Description";"Phase";"Status";"Priority";"Start";"Deadline";"Completed";"Tags";"Estimate";"Actual time"',
      `"'=2+2";"'-minus";"Grundlag";"completed";"normal";"2025-03-04";"2025-03-06";"2025-03-06T10:00:00.000Z";"";"1.5";"12"`,
      `"Hej ""du""";"Linje et\nLinje to";"Grundlag";"blocked";"high";"2025-03-04";"2025-03-06";"";"a, b, -c";"0";"0"`,
      `"'+plus";"'@at";"";"todo";"normal";"2025-03-04";"2025-03-06";"";"";"0.1";"0"`,
      `"'\tfane";"'\rretur";"Grundlag";"progress";"low";"2025-03-04";"2025-03-06";"";"";"0";"0"`,
      `" =mellemrum";"æøå ; semikolon";"Grundlag";"delayed";"normal";"2025-03-04";"2025-03-06";"";"'=x";"0";"0"`,
    ])
  })

  test('a project without tasks gives the header alone', () => {
    const project = fixture()
    project.tasks = []
    expect(buildCsv(project)).toBe('"Title";"Description";"Phase";"Status";"Priority";"Start";"Deadline";"Completed";"Tags";"Estimate";"Actual time"')
  })
})

describe('file writers', () => {
  test('projectFileText is the 2-space envelope and reads back as the same project', () => {
    const project = fixture()
    // A task without its phase is for the CSV alone; a project file must pass validation.
    project.tasks = project.tasks.filter((task) => task.phaseId === 'ph')
    const text = projectFileText(project)
    expect(text).toBe(JSON.stringify({ schemaVersion: 1, format: 'vestrand-project', project }, null, 2))
    expect(text.startsWith('{\n  "schemaVersion": 1,\n  "format": "vestrand-project",\n  "project": {')).toBe(true)
    expect(text.endsWith('}')).toBe(true)
    expect(parseProjectFile(JSON.parse(text))).toEqual(project)
  })

  test('the CSV and the project file are saved under the safe name, as UTF-8, the CSV with a byte order mark', async () => {
    const saved: [string, Uint8Array, string][] = []
    const save = async (name: string, bytes: Uint8Array, type: string) => (saved.push([name, bytes, type]), false)
    const project = fixture()
    expect(await exportCsv(project, save)).toBe(false)
    expect(await exportProjectFile(project, save)).toBe(false)
    expect(saved.map(([name, , type]) => [name, type])).toEqual([
      ['Plan- Q1-Q2.csv', 'text/csv;charset=utf-8'],
      ['Plan- Q1-Q2.vestrand-projekt', 'application/json'],
    ])
    expect([...saved[0][1].subarray(0, 3)]).toEqual([0xef, 0xbb, 0xbf])
    expect(new TextDecoder('utf-8', { ignoreBOM: true }).decode(saved[0][1])).toBe(`\ufeff${buildCsv(project)}`)
    expect(saved[1][1][0]).toBe('{'.charCodeAt(0))
    expect(new TextDecoder().decode(saved[1][1])).toBe(projectFileText(project))
  })
})
