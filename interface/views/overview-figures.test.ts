import { describe, expect, test } from 'vitest'
import { overviewFigures } from './overview-figures'
import { dependency, milestone, viewProject } from './view-fixtures'

const day = '2026-03-10'
const done = { status: 'completed', completedAt: '2026-03-02T10:00:00.000Z' } as const

describe('overviewFigures', () => {
  test('a project without tasks has zero figures, is on track and lists nothing', () => {
    const figures = overviewFigures(viewProject(), day)
    expect(figures).toMatchObject({ total: 0, completed: 0, inProgress: 0, blocked: 0, overdue: 0, progress: 0, health: 'on-track', nextTasks: [] })
    expect(figures.phases.map(({ phase, total, completed, percent }) => [phase.id, total, completed, percent])).toEqual([
      ['ph-a', 0, 0, 0],
      ['ph-b', 0, 0, 0],
    ])
  })

  test('all completed gives 100 %, on track, no next tasks', () => {
    const project = viewProject([{ id: 'a', ...done }, { id: 'b', ...done, phaseId: 'ph-b' }])
    const figures = overviewFigures(project, day)
    expect(figures).toMatchObject({ total: 2, completed: 2, progress: 100, health: 'on-track', nextTasks: [] })
    expect(figures.phases.map((phase) => phase.percent)).toEqual([100, 100])
  })

  test.each([
    ['one overdue and one blocked', [{ id: 'late', deadline: '2026-03-09' }, { id: 'stuck', status: 'blocked', deadline: '2026-03-20' }], [], 'delayed', 1, 1],
    ['a depends target of an unfinished source', [{ id: 's', deadline: '2026-03-20' }, { id: 't', deadline: '2026-03-20' }], [dependency('s', 't')], 'at-risk', 1, 0],
    ['a blocks target of an unfinished source', [{ id: 's', deadline: '2026-03-20' }, { id: 't', deadline: '2026-03-20' }], [dependency('s', 't', 'blocks')], 'at-risk', 1, 0],
    ['a related target', [{ id: 's', deadline: '2026-03-20' }, { id: 't', deadline: '2026-03-20' }], [dependency('s', 't', 'related')], 'on-track', 0, 0],
    ['a completed task past its deadline', [{ id: 'old', ...done, deadline: '2026-03-02' }], [], 'on-track', 0, 0],
    ['a task due today', [{ id: 'now', deadline: day }], [], 'on-track', 0, 0],
  ] as const)('%s: health %s, blocked %i, overdue %i', (_, tasks, dependencies, health, blocked, overdue) => {
    const project = viewProject(tasks.map((task) => ({ ...task })))
    project.dependencies = [...dependencies]
    expect(overviewFigures(project, day)).toMatchObject({ health, blocked, overdue })
  })

  test('a completed task past its deadline is not among the next tasks', () => {
    const project = viewProject([{ id: 'old', ...done, deadline: '2026-03-02' }, { id: 'open', deadline: '2026-03-20' }])
    expect(overviewFigures(project, day).nextTasks.map((task) => task.id)).toEqual(['open'])
  })

  test.each([
    ['dated today', [milestone('m-today', day)], 'm-today'],
    ['dated yesterday', [milestone('m-past', '2026-03-09')], null],
    ['the earliest ahead, ties in project order', [milestone('m-late', '2026-03-20'), milestone('m-one', '2026-03-12'), milestone('m-two', '2026-03-12')], 'm-one'],
  ])('next milestone %s', (_, milestones, expected) => {
    const project = viewProject()
    project.milestones = milestones
    expect(overviewFigures(project, day).nextMilestone?.id ?? null).toBe(expected)
  })

  test('eight open tasks list the seven earliest, equal deadlines in project order', () => {
    const deadlines = ['2026-03-20', '2026-03-15', '2026-03-15', '2026-03-12', '2026-03-25', '2026-03-15', '2026-03-11', '2026-03-30']
    const project = viewProject(deadlines.map((deadline, i) => ({ id: `t${i}`, deadline, status: i % 2 ? 'progress' : 'todo' })))
    expect(overviewFigures(project, day).nextTasks.map((task) => task.id)).toEqual(['t6', 't3', 't1', 't2', 't5', 't0', 't4'])
  })

  test('counts, progress, days left and phase progress', () => {
    const project = viewProject([
      { id: 'a', ...done },
      { id: 'b', status: 'progress', deadline: '2026-03-20' },
      { id: 'c', status: 'delayed', deadline: '2026-03-20', phaseId: 'ph-b' },
    ])
    const figures = overviewFigures(project, day)
    expect(figures).toMatchObject({ total: 3, completed: 1, inProgress: 1, progress: 33, daysLeft: 21 })
    expect(figures.phases.map(({ total, completed, percent }) => [total, completed, percent])).toEqual([
      [2, 1, 50],
      [1, 0, 0],
    ])
    expect(overviewFigures(project, '2026-03-31').daysLeft).toBe(0)
    expect(overviewFigures(project, '2026-04-01').daysLeft).toBe(-1)
  })
})
