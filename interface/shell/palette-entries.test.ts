import { describe, expect, it } from 'vitest'
import { rankCommands, type CommandSection } from '../kit/command-rank'
import { createDefaultSettings, createPhase, createProject, createTask } from '../model/factories'
import type { Project, Workspace } from '../model/schema'
import { paletteEntries, type ActionEntry, type ProjectEntry, type RecordEntry } from './palette-entries'

function project(id: string, name: string): Project {
  const made = createProject(name, '2026-03-02', '2026-03-31')
  made.id = id
  made.phases = [Object.assign(createPhase('Analyse'), { id: 'ph1', description: 'Første skridt' })]
  made.tasks = [Object.assign(createTask(made, 'ph1'), { id: 't1', title: 'Skitse', description: 'Tegn facaden mod vest', tags: ['design', 'haster'] })]
  made.milestones = [{ id: 'm1', name: 'Aflevering', description: 'Til kommunen', date: '2026-03-20', color: '#6388bc', icon: 'flag', type: null, locked: false }]
  return made
}

const workspace = (...projects: Project[]): Workspace => ({ schemaVersion: 1, projects, folders: [], settings: createDefaultSettings() })

describe('paletteEntries', () => {
  it('offers the actions that need a project only while one is open, in order', () => {
    const plan = project('p1', 'Villa')
    const labels = (open?: Project) => paletteEntries(workspace(plan), open).actions.map((entry) => entry.value)
    expect(labels()).toEqual(['Nyt projekt', 'Importér projekt', 'Opret backup', 'Skift lyst/mørkt tema', 'Indstillinger'])
    expect(labels(plan)).toEqual([
      'Nyt projekt', 'Ny opgave N', 'Ny fase', 'Ny milepæl', 'Eksportér projekt', 'Tilpas board F',
      'Importér projekt', 'Opret backup', 'Skift lyst/mørkt tema', 'Indstillinger',
    ])
  })

  it('searches a task by its tags, description and project name; a phase or milestone without the project name', () => {
    const { projects, records } = paletteEntries(workspace(project('p1', 'Villa')), undefined)
    expect(projects.map((entry) => entry.value)).toEqual(['projekt Villa p1'])
    expect(records.map((entry) => [entry.kind, entry.value])).toEqual([
      ['task', 'Skitse Tegn facaden mod vest design haster Villa t1 p1'],
      ['phase', 'fase Analyse Første skridt ph1 p1'],
      ['milestone', 'milepæl Aflevering Til kommunen m1 p1'],
    ])
    expect(records[0]).toMatchObject({ name: 'Skitse', projectName: 'Villa', colorKey: 'yellow' })
  })

  it('gives two copies of one project, with the same record ids, different search texts', () => {
    const { records } = paletteEntries(workspace(project('p1', 'Villa'), project('p2', 'Villa')), undefined)
    const values = records.map((entry) => entry.value)
    expect(new Set(values).size).toBe(values.length)
    expect(values).toHaveLength(6)
  })

  // Tasks stored newest first, so each longer title that begins with a shorter one comes before it and scores the same.
  const numbered = project('p1', 'Villa')
  numbered.tasks = Array.from({ length: 19 }, (_, at) => Object.assign(createTask(numbered, 'ph1'), { id: `t${19 - at}`, title: `Opgave ${19 - at}` }))
  const { actions, projects, records } = paletteEntries(workspace(numbered), numbered)
  const sections: CommandSection<ActionEntry | ProjectEntry | RecordEntry>[] = [
    { kind: 'group', heading: 'Handlinger', items: actions },
    { kind: 'separator' },
    { kind: 'group', heading: 'Projekter', items: projects },
    { kind: 'group', heading: 'Opgaver, faser og milepæle', items: records },
  ]
  it.each<{ search: string; first: string }>([
    { search: 'Opgave 1', first: 't1' },
    { search: 'opgave 1', first: 't1' },
    { search: 'OPGAVE 1 ', first: 't1' },
    { search: 'Opgave 2', first: 't2' },
  ])('$search highlights the task with that title, so Enter opens it', ({ search, first }) => {
    const highlighted = rankCommands(sections, search).items[0].entry
    expect(highlighted).toMatchObject({ kind: 'task', taskId: first })
  })
})
