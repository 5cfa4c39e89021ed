import { describe, expect, it } from 'vitest'
import { createPhase, createProject, createTask } from '../model/factories'
import type { Folder, Milestone, Project } from '../model/schema'
import { nextMilestone, previewLanes, visibleProjects, type DashboardTab, type FolderFilter } from './dashboard-rules'

function project(id: string, fields: Partial<Project> = {}): Project {
  return Object.assign(createProject(id, '2026-03-02', '2026-03-31'), { id, lastOpened: '2026-03-01T08:00:00.000Z' }, fields)
}

const folders: Folder[] = [{ id: 'f1', name: 'Arbejde', color: '#6388bc' }]

// Stored order; lastOpened decides the shown order, equal stamps keep this one.
const projects = [
  project('Alfa', { lastOpened: '2026-03-05T08:00:00.000Z' }),
  project('Beta favorit', { favorite: true, folderId: 'f1', lastOpened: '2026-03-09T08:00:00.000Z' }),
  project('Gamma arkiv', { archived: true, lastOpened: '2026-03-10T08:00:00.000Z' }),
  project('Delta arkiv favorit', { archived: true, favorite: true, folderId: 'f1' }),
  project('Epsilon', { folderId: 'f-gone' }),
  project('Zeta', { folderId: '' }),
  project('Eta favorit', { favorite: true }),
]

const names = (list: Project[]) => list.map((entry) => entry.id)

describe('visibleProjects', () => {
  const cases: [string, DashboardTab, string, FolderFilter, string[]][] = [
    ['recent: unarchived, newest first, ties in stored order', 'recent', '', null, ['Beta favorit', 'Alfa', 'Epsilon', 'Zeta', 'Eta favorit']],
    ['favorites leave out an archived favourite', 'favorites', '', null, ['Beta favorit', 'Eta favorit']],
    ['archived keeps archived favourites', 'archived', '', null, ['Gamma arkiv', 'Delta arkiv favorit']],
    ['search ignores case and matches inside the name', 'recent', 'FAVORIT', null, ['Beta favorit', 'Eta favorit']],
    ['blanks around the search text are part of it', 'recent', ' favorit', null, ['Beta favorit', 'Eta favorit']],
    ['a trailing blank matches nothing that ends the name', 'recent', 'alfa ', null, []],
    ['without folder: null, empty or a folder that is gone', 'recent', '', '', ['Alfa', 'Epsilon', 'Zeta', 'Eta favorit']],
    ['without folder in the archived tab', 'archived', '', '', ['Gamma arkiv']],
    ['all three filters at once', 'favorites', 'eta', '', ['Eta favorit']],
  ]
  it.each(cases)('%s', (_, tab, search, folderFilter, expected) => {
    expect(names(visibleProjects(projects, folders, tab, search, folderFilter))).toEqual(expected)
  })

  it('puts a duplicate sharing its source stamp right after the source, and leaves the list it was given alone', () => {
    const source = project('Kilde', { lastOpened: '2026-03-04T08:00:00.000Z' })
    const list = [source, project('Nyere', { lastOpened: '2026-03-06T08:00:00.000Z' }), { ...source, id: 'Kilde — kopi' }]
    const before = names(list)
    expect(names(visibleProjects(list, [], 'recent', '', null))).toEqual(['Nyere', 'Kilde', 'Kilde — kopi'])
    expect(names(list)).toEqual(before)
  })
})

function milestone(id: string, date: string): Milestone {
  return { id, name: id, date, color: '#c1428f', description: '', icon: 'flag', type: null, locked: false }
}

describe('nextMilestone', () => {
  const today = '2026-03-10'
  const cases: [string, Milestone[], string | undefined][] = [
    ['none at all', [], undefined],
    ['all in the past', [milestone('a', '2026-03-09'), milestone('b', '2025-12-31')], undefined],
    ['one today counts', [milestone('past', '2026-03-01'), milestone('today', today)], 'today'],
    ['the earliest coming one, whatever the stored order', [milestone('late', '2026-04-01'), milestone('soon', '2026-03-12')], 'soon'],
    ['the first stored among equal dates', [milestone('first', '2026-03-12'), milestone('second', '2026-03-12')], 'first'],
  ]
  it.each(cases)('%s', (_, milestones, expected) => {
    expect(nextMilestone(milestones, today)?.id).toBe(expected)
  })
})

describe('previewLanes', () => {
  function planned(phaseCount: number, tasksPerPhase: number): Project {
    const plan = project('Plan')
    plan.phases = Array.from({ length: phaseCount }, (_, i) => ({ ...createPhase(`F${i}`), id: `ph${i}`, color: '#336699' }))
    // Tasks stored interleaved across phases, so "the first three of a phase" follows task order, not grouping.
    for (let j = 0; j < tasksPerPhase; j += 1) {
      for (const phase of plan.phases) {
        plan.tasks.push({ ...createTask(plan, phase.id), id: `${phase.id}-t${j}`, color: 'blue', colorMode: 'custom' })
      }
    }
    return plan
  }

  it('has no lanes without phases', () => {
    expect(previewLanes(project('Tom'))).toEqual([])
  })

  it('shows four of six phases and three of five tasks, at the stated places', () => {
    const lanes = previewLanes(planned(6, 5))
    expect(lanes.map((lane) => lane.id)).toEqual(['ph0', 'ph1', 'ph2', 'ph3'])
    expect(lanes.map((lane) => lane.bars.map((bar) => bar.id))).toEqual(
      lanes.map((lane) => [`${lane.id}-t0`, `${lane.id}-t1`, `${lane.id}-t2`]),
    )
    expect(lanes.map((lane) => lane.bars.map((bar) => [bar.left, bar.width]))).toEqual([
      [[22, 18], [47, 24], [72, 18]],
      [[30, 18], [55, 24], [80, 18]],
      [[22, 18], [47, 24], [72, 18]],
      [[30, 18], [55, 24], [80, 18]],
    ])
    expect(lanes[0].color).toBe('#336699')
  })

  it('colours a bar in its light form: the palette variable, or the phase colour mixed toward white', () => {
    const plan = planned(1, 2)
    plan.tasks[1].colorMode = 'phase'
    plan.tasks[1].color = 'pink'
    const [lane] = previewLanes(plan)
    expect(lane.bars.map((bar) => [bar.colorKey, bar.color])).toEqual([
      ['blue', 'var(--task-blue)'],
      // #336699 with each channel 58 % toward 255.
      ['pink', '#a9bfd4'],
    ])
  })

  it('skips a task whose phase is not among the first four', () => {
    const plan = planned(5, 1)
    expect(previewLanes(plan).flatMap((lane) => lane.bars.map((bar) => bar.id))).toEqual(['ph0-t0', 'ph1-t0', 'ph2-t0', 'ph3-t0'])
  })
})
