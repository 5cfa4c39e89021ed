import { afterEach, describe, expect, it, vi } from 'vitest'
import { addDays, daysBetween } from './dates'
import {
  createDefaultWorkspace,
  createPhase,
  createProject,
  createTask,
  projectTemplates,
} from './factories'
import { parseWorkspace } from './schema'
import type { Project } from './schema'

afterEach(() => {
  vi.useRealTimers()
})

function workspaceOf(...projects: Project[]) {
  const workspace = createDefaultWorkspace()
  workspace.projects = projects
  return workspace
}

describe('createTask', () => {
  it('starts on the first phase at the project start, one day long, following the phase colour', () => {
    const project = createProject('P', '2024-05-13', '2024-06-30', 'school')
    const task = createTask(project)
    expect(task).toMatchObject({
      title: 'Ny opgave',
      phaseId: project.phases[0].id,
      start: '2024-05-13',
      deadline: '2024-05-13',
      y: 28,
      colorMode: 'phase',
      color: 'yellow',
      width: 218,
      height: 156,
      completedAt: null,
    })
    expect(createTask(project, project.phases[2].id, '2024-06-01', 300)).toMatchObject({
      phaseId: project.phases[2].id,
      start: '2024-06-01',
      deadline: '2024-06-01',
      y: 300,
    })
    expect(project.tasks).toEqual([])
  })
})

describe('createProject', () => {
  it.each([
    ['empty', []],
    ['school', ['Research', 'Analyse', 'Udarbejdelse', 'Aflevering']],
    ['construction', ['Grundlag', 'Konstruktioner', 'Beregninger', 'Dokumentation', 'Aflevering']],
    ['software', ['Discovery', 'Design', 'Udvikling', 'Test', 'Lancering']],
    ['personal', ['Idéer', 'Planlægning', 'Handling']],
    ['unknown', []],
    ['constructor', []],
    [undefined, []],
  ])('template %s creates the phases %j', (template, names) => {
    const project = createProject('P', '2024-05-13', '2024-06-30', template)
    expect(project.phases.map((phase) => phase.name)).toEqual(names)
    for (const phase of project.phases) expect(phase).toMatchObject({ height: 254, color: '#87828e', collapsed: false })
    expect(new Set(project.phases.map((phase) => phase.id)).size).toBe(names.length)
  })

  it('offers exactly the five templates', () => {
    expect(Object.keys(projectTemplates)).toEqual(['empty', 'school', 'construction', 'software', 'personal'])
  })

  it('writes a project, phase and task that survive validation with the same text', () => {
    const project = createProject('P', '2024-05-13', '2024-06-30', 'software')
    project.phases.push(createPhase())
    project.tasks.push(createTask(project))
    const workspace = workspaceOf(project)
    expect(JSON.stringify(parseWorkspace(workspace))).toBe(JSON.stringify(workspace))
    expect(project.board).not.toHaveProperty('dayWidth')
    expect(project.board).not.toHaveProperty('viewport')
  })
})

describe('default workspace', () => {
  it.each([
    ['a month end', new Date(2026, 0, 31, 9, 30)],
    ['a year end', new Date(2026, 11, 31, 23, 59, 59)],
    ['a leap day', new Date(2028, 1, 29, 0, 0, 1)],
  ])('is stable under parseWorkspace on %s', (_, clock) => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(clock)
    const workspace = createDefaultWorkspace()
    const text = JSON.stringify(workspace)
    expect(JSON.stringify(parseWorkspace(JSON.parse(text)))).toBe(text)
    const [sample] = workspace.projects
    expect(sample.start).toBe(
      `${clock.getFullYear()}-${String(clock.getMonth() + 1).padStart(2, '0')}-${String(clock.getDate()).padStart(2, '0')}`,
    )
    expect(sample.created).toBe(clock.toISOString())
  })

  it('holds the sample project with its phases, tasks, links and milestones', () => {
    const { projects, folders, settings } = createDefaultWorkspace()
    expect(folders).toEqual([])
    expect(settings).toMatchObject({ theme: 'system', workweek: [1, 2, 3, 4, 5], pngScale: 2, taskPalette: 'balanced', onboarded: false })
    const [sample] = projects
    expect(sample).toMatchObject({ name: 'Et nyt sted at begynde', favorite: true })
    expect(daysBetween(sample.start, sample.end)).toBe(27)
    expect(sample.phases.map((phase) => phase.name)).toEqual(projectTemplates.construction)

    const phaseName = (id: string) => sample.phases.find((phase) => phase.id === id)?.name
    const rows = sample.tasks.map((task) => [
      task.title,
      phaseName(task.phaseId),
      daysBetween(sample.start, task.start),
      daysBetween(sample.start, task.deadline),
      task.color,
      task.status,
    ])
    expect(rows).toEqual([
      ['Afklar vision og rammer', 'Grundlag', 0, 2, 'sage', 'completed'],
      ['Saml referencer', 'Grundlag', 6, 8, 'yellow', 'progress'],
      ['Skitser den bærende idé', 'Konstruktioner', 3, 5, 'blue', 'progress'],
      ['Vælg materialer', 'Konstruktioner', 11, 13, 'pink', 'todo'],
      ['Beregn de første scenarier', 'Beregninger', 7, 9, 'yellow', 'todo'],
      ['Test og kvalitetssikring', 'Beregninger', 16, 18, 'sage', 'todo'],
      ['Saml tegninger og noter', 'Dokumentation', 12, 14, 'violet', 'todo'],
      ['Gennemgå dokumentationen', 'Dokumentation', 21, 23, 'blue', 'todo'],
      ['Forbered præsentationen', 'Aflevering', 20, 22, 'yellow', 'todo'],
      ['Aflever det samlede projekt', 'Aflevering', 26, 27, 'sage', 'todo'],
    ])
    expect(sample.tasks[0].completedAt).toMatch(/^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$/)
    expect(sample.tasks.slice(1).every((task) => task.completedAt === null)).toBe(true)

    const title = (id: string) => sample.tasks.find((task) => task.id === id)?.title
    expect(sample.dependencies.map((d) => [title(d.source), title(d.target), d.type])).toEqual([
      ['Afklar vision og rammer', 'Skitser den bærende idé', 'depends'],
      ['Skitser den bærende idé', 'Beregn de første scenarier', 'depends'],
      ['Gennemgå dokumentationen', 'Aflever det samlede projekt', 'depends'],
    ])
    expect(sample.milestones).toEqual([
      expect.objectContaining({ name: 'Første review', date: addDays(sample.start, 13), icon: 'diamond', type: null, locked: false }),
      expect.objectContaining({ name: 'Aflevering', date: sample.end, color: '#a18775', icon: 'flag', type: 'delivery', locked: true }),
    ])
  })
})
