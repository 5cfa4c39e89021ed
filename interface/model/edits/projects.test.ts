import { afterEach, describe, expect, it, test, vi } from 'vitest'
import { addDays } from '../dates'
import { createDefaultWorkspace, createPhase, createProject, createSampleProject, createTask } from '../factories'
import { parseWorkspace } from '../schema'
import type { Milestone, Project } from '../schema'
import { duplicateProject, importProjects, moveMilestone, reorderMilestones } from './projects'

afterEach(() => {
  vi.useRealTimers()
})

function workspaceOf(...projects: Project[]) {
  const workspace = createDefaultWorkspace()
  workspace.projects = projects
  return workspace
}

const list = (...ids: string[]) => ids.map((id) => ({ id }) as Milestone)
const ids = (milestones: Milestone[]) => milestones.map((milestone) => milestone.id).join('')

function project(name = 'Plan'): Project {
  const p = createProject(name, '2025-03-03', '2025-03-30')
  p.phases = [createPhase('Grundlag')]
  p.tasks = [createTask(p, p.phases[0].id, '2025-03-04')]
  return p
}

describe('moveMilestone', () => {
  function withMilestones() {
    const project = createSampleProject()
    return { project, free: project.milestones[0], locked: project.milestones[1] }
  }

  it('changes nothing for a locked or unknown milestone', () => {
    const { project, locked } = withMilestones()
    const before = structuredClone(project)
    moveMilestone(project, locked.id, addDays(project.end, 3))
    moveMilestone(project, 'ghost', addDays(project.end, 3))
    expect(project).toEqual(before)
  })

  it.each([
    ['inside the period', 5, 0, 27],
    ['three days past the end', 30, 0, 30],
    ['two days before the start', -2, -2, 27],
  ])('moves a milestone %s, widening the period to hold it', (_, offset, startOffset, endOffset) => {
    const { project, free } = withMilestones()
    const start = project.start
    moveMilestone(project, free.id, addDays(start, offset))
    expect(free.date).toBe(addDays(start, offset))
    expect([project.start, project.end]).toEqual([addDays(start, startOffset), addDays(start, endOffset)])
  })
})

describe('duplicateProject', () => {
  function collectIds(project: Project): string[] {
    return [
      project.id,
      ...project.phases.map((phase) => phase.id),
      ...project.tasks.flatMap((task) => [task.id, ...task.checklist.map((item) => item.id)]),
      ...project.dependencies.map((dependency) => dependency.id),
      ...project.milestones.map((milestone) => milestone.id),
    ]
  }

  function richProject() {
    const project = createSampleProject()
    project.archived = true
    project.folderId = 'folder-1'
    project.board.viewport = { x: -40, y: -10, zoom: 0.8 }
    project.tasks[1].checklist = [
      { id: 'c1', title: 'Et', done: true },
      { id: 'c2', title: 'To', done: false },
    ]
    return project
  }

  it('shares no id with its source and leaves the source unchanged', () => {
    const source = richProject()
    const before = structuredClone(source)
    const copy = duplicateProject(source)
    expect(source).toEqual(before)
    const sourceIds = new Set(collectIds(source))
    expect(collectIds(copy).filter((id) => sourceIds.has(id))).toEqual([])
    copy.tasks[0].checklist.push({ id: 'x', title: 'x', done: false })
    copy.board.presets.push({ name: 'n', phase: '', status: '', priority: '', tag: '', overdue: false, dateFrom: '', dateTo: '' })
    expect(source).toEqual(before)
  })

  it('keeps phases, links and everything else, renamed with an em dash and not archived', () => {
    const source = richProject()
    const copy = duplicateProject(source)
    expect(copy.name).toBe('Et nyt sted at begynde — kopi')
    expect(copy.archived).toBe(false)
    const phaseIndex = (p: Project, id: string) => p.phases.findIndex((phase) => phase.id === id)
    const taskIndex = (p: Project, id: string) => p.tasks.findIndex((task) => task.id === id)
    expect(copy.tasks.map((task) => phaseIndex(copy, task.phaseId))).toEqual(source.tasks.map((task) => phaseIndex(source, task.phaseId)))
    expect(copy.dependencies.map((d) => [taskIndex(copy, d.source), taskIndex(copy, d.target)])).toEqual([
      [0, 2],
      [2, 4],
      [7, 9],
    ])
    // With the fields a duplicate renews blanked out, the two must be equal.
    const strip = (p: Project) => ({
      ...p,
      id: '',
      name: '',
      archived: false,
      created: '',
      phases: p.phases.map((phase) => ({ ...phase, id: '' })),
      tasks: p.tasks.map((task) => ({ ...task, id: '', phaseId: '', checklist: task.checklist.map((item) => ({ ...item, id: '' })) })),
      dependencies: p.dependencies.map((d) => ({ ...d, id: '', source: '', target: '' })),
      milestones: p.milestones.map((milestone) => ({ ...milestone, id: '' })),
    })
    expect(strip(copy)).toEqual(strip(source))
    expect(JSON.stringify(Object.keys(copy))).toBe(JSON.stringify(Object.keys(source)))
  })

  it('passes validation beside its source, until the name outgrows 500 characters', () => {
    const source = createSampleProject()
    expect(() => parseWorkspace(workspaceOf(source, duplicateProject(source)))).not.toThrow()
    source.name = 'x'.repeat(494)
    expect(() => parseWorkspace(workspaceOf(source, duplicateProject(source)))).toThrow(/too_big/)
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

describe('reorderMilestones', () => {
  it.each([
    ['W dropped on Y lands after it', 'W', 2, 'XYWZ'],
    ['Z dropped on X lands before it', 'Z', 1, 'WZXY'],
    ['the first moved up stays', 'W', -1, 'WXYZ'],
    ['the last moved down stays', 'Z', 4, 'WXYZ'],
    ['far past the end clamps to the end', 'X', 99, 'WYZX'],
    ['one down', 'X', 2, 'WYXZ'],
  ])('%s', (_, id, index, order) => {
    const milestones = list('W', 'X', 'Y', 'Z')
    expect(reorderMilestones(milestones, id, index)).toBe(true)
    expect(ids(milestones)).toBe(order)
  })

  it('changes nothing for an unknown id', () => {
    const milestones = list('W', 'X')
    expect(reorderMilestones(milestones, '', 0)).toBe(false)
    expect(ids(milestones)).toBe('WX')
  })
})
