import { afterEach, describe, expect, it, vi } from 'vitest'
import { blockedTasks, emptyFilter, isBlocked, matchesFilter, progressPercent, visibleTasks, type TaskFilter } from './rules'
import type { Dependency, DependencyType, Project, Task, TaskStatus } from './schema'

const task = (id: string, overrides: Partial<Task> = {}): Task => ({
  id,
  title: `Opgave ${id}`,
  description: '',
  phaseId: 'ph1',
  color: 'yellow',
  colorMode: 'custom',
  plannedPlaceholder: null,
  status: 'todo',
  priority: 'normal',
  start: '2024-06-01',
  deadline: '2024-06-05',
  y: 28,
  xOffset: 0,
  stackDetached: false,
  stackOrder: null,
  width: 218,
  height: 156,
  locked: false,
  tags: [],
  estimate: 0,
  actual: 0,
  checklist: [],
  notes: '',
  links: [],
  created: '',
  completedAt: null,
  ...overrides,
})

const link = (source: string, target: string, type: DependencyType = 'depends', id = `${source}>${target}`): Dependency => ({
  id,
  source,
  target,
  type,
})

const project = (tasks: Task[], dependencies: Dependency[] = [], hideCompleted = false): Project => ({
  id: 'p',
  name: 'P',
  description: '',
  start: '2024-01-01',
  end: '2024-12-31',
  color: '#87828e',
  favorite: false,
  colorKey: null,
  folderId: null,
  archived: false,
  created: '',
  lastOpened: '',
  phases: [
    { id: 'ph1', name: 'Analyse', description: '', color: '#87828e', height: 254, collapsed: false, locked: false, start: null, end: null },
    { id: 'ph2', name: 'Udvikling', description: '', color: '#87828e', height: 254, collapsed: false, locked: false, start: null, end: null },
  ],
  tasks,
  dependencies,
  milestones: [],
  board: {
    stackCards: false,
    resolution: 'week',
    grid: true,
    snap: true,
    weekends: true,
    weekNumbers: true,
    hideCompleted,
    minimap: true,
    presets: [],
  },
})

describe('progressPercent', () => {
  const withStatuses = (...statuses: TaskStatus[]) => statuses.map((status, i) => task(String(i), { status }))
  it.each<[TaskStatus[], number]>([
    [[], 0],
    [['completed', 'todo', 'todo'], 33],
    [['completed', 'completed', 'todo'], 67],
    [['completed', 'todo', 'todo', 'todo', 'todo', 'todo', 'todo', 'todo'], 13],
    [['completed', 'blocked', 'delayed', 'progress'], 25],
    [['completed', 'todo'], 50],
    [['completed'], 100],
  ])('%j gives %i', (statuses, expected) => {
    expect(progressPercent(withStatuses(...statuses))).toBe(expected)
  })
})

describe('isBlocked', () => {
  const done = { status: 'completed' as const, completedAt: '2024-06-02T00:00:00.000Z' }
  it.each<[string, Task[], Dependency[], boolean]>([
    ['a todo task waiting for an unfinished task', [task('a'), task('b')], [link('a', 'b')], true],
    ['the same through blocks', [task('a'), task('b')], [link('a', 'b', 'blocks')], true],
    ['a task whose predecessor is completed', [task('a', done), task('b')], [link('a', 'b')], false],
    ['a task linked only through related', [task('a'), task('b')], [link('a', 'b', 'related')], false],
    ['a task whose predecessor is missing', [task('b')], [link('gone', 'b')], true],
    ['a task with status blocked and no dependencies', [task('b', { status: 'blocked' })], [], true],
    ['a completed task waiting for an unfinished task', [task('a'), task('b', done)], [link('a', 'b')], false],
    ['a task that is only a predecessor', [task('a'), task('b')], [link('b', 'a')], false],
    ['a delayed task with one finished and one open predecessor', [task('a', done), task('c'), task('b', { status: 'delayed' })], [link('a', 'b'), link('c', 'b')], true],
  ])('%s: %s', (_name, tasks, dependencies, expected) => {
    const p = project(tasks, dependencies)
    expect(isBlocked(p, tasks.find((t) => t.id === 'b')!)).toBe(expected)
  })
})

describe('emptyFilter', () => {
  it('holds every key at its empty value and cannot be changed by accident', () => {
    expect(emptyFilter).toEqual({ phase: '', status: '', priority: '', tag: '', overdue: false, dateFrom: '', dateTo: '' })
    expect(() => {
      ;(emptyFilter as TaskFilter).tag = 'x'
    }).toThrow(TypeError)
    const copy: TaskFilter = { ...emptyFilter, tag: 'kunde' }
    expect(copy.tag).toBe('kunde')
  })
})

describe('blockedTasks', () => {
  const statuses = ['todo', 'progress', 'completed', 'blocked', 'delayed'] as const
  const p = project(
    statuses.map((status, i) => task(`t${i}`, { status, completedAt: status === 'completed' ? 'x' : null })),
    [link('t2', 't0'), link('t1', 't4', 'blocks'), link('t0', 't1', 'related'), link('missing', 't1'), link('t0', 't2')],
  )

  it('agrees with isBlocked for every status and dependency type', () => {
    const blocked = blockedTasks(p)
    for (const t of p.tasks) expect(blocked.has(t.id), t.id).toBe(isBlocked(p, t))
    expect([...blocked].sort()).toEqual(['t1', 't3', 't4'])
  })

  it('gives matchesFilter the answers it works out task by task', () => {
    const blocked = blockedTasks(p)
    for (const status of ['', 'blocked', 'todo', 'completed']) {
      const f = { ...emptyFilter, status }
      for (const t of p.tasks) expect(matchesFilter(p, t, f, '', blocked), `${status} ${t.id}`).toBe(matchesFilter(p, t, f))
    }
  })
})

describe('matchesFilter', () => {
  afterEach(() => vi.useRealTimers())

  const subject = task('b', {
    title: 'Skriv rapport',
    description: 'Første udkast',
    phaseId: 'ph1',
    status: 'progress',
    priority: 'high',
    tags: ['kunde', 'intern'],
    deadline: '2024-06-05',
  })
  const waiting = project([task('a'), subject], [link('a', 'b')])
  const filter = (overrides: Partial<TaskFilter>): TaskFilter => ({ ...emptyFilter, ...overrides })

  it.each<[string, Partial<TaskFilter>, boolean]>([
    ['the empty filter', {}, true],
    ['its phase', { phase: 'ph1' }, true],
    ['another phase', { phase: 'ph2' }, false],
    ['its status', { status: 'progress' }, true],
    ['another status', { status: 'todo' }, false],
    ['blocked, while it waits for a predecessor', { status: 'blocked' }, true],
    ['its priority', { priority: 'high' }, true],
    ['another priority', { priority: 'low' }, false],
    ['one of its tags', { tag: 'intern' }, true],
    ['the beginning of a tag', { tag: 'kun' }, false],
    ['a tag in other letter case', { tag: 'Kunde' }, false],
    ['overdue, with the deadline before today', { overdue: true }, true],
    ['dateFrom on the deadline', { dateFrom: '2024-06-05' }, true],
    ['dateFrom after the deadline', { dateFrom: '2024-06-06' }, false],
    ['dateTo on the deadline', { dateTo: '2024-06-05' }, true],
    ['dateTo before the deadline', { dateTo: '2024-06-04' }, false],
    ['both dates on the deadline', { dateFrom: '2024-06-05', dateTo: '2024-06-05' }, true],
  ])('%s: %s', (_name, overrides, expected) => {
    vi.useFakeTimers({ toFake: ['Date'] })
    vi.setSystemTime(new Date(2024, 5, 10, 12))
    expect(matchesFilter(waiting, subject, filter(overrides))).toBe(expected)
  })

  it.each<[string, string, Partial<Task>, boolean]>([
    ['a deadline yesterday', '2024-06-06', {}, true],
    ['a deadline today', '2024-06-05', {}, false],
    ['a completed task past its deadline', '2024-06-10', { status: 'completed', completedAt: 'x' }, false],
  ])('overdue with %s', (_name, todayDay, overrides, expected) => {
    vi.useFakeTimers({ toFake: ['Date'] })
    const [y, m, d] = todayDay.split('-').map(Number)
    vi.setSystemTime(new Date(y, m - 1, d, 0, 5))
    expect(matchesFilter(waiting, { ...subject, ...overrides }, filter({ overdue: true }))).toBe(expected)
  })

  it('hides completed tasks when the board says so, whatever the filter', () => {
    const completed = task('c', { status: 'completed', completedAt: 'x' })
    expect(matchesFilter(project([completed], [], true), completed, filter({}))).toBe(false)
    expect(matchesFilter(project([completed], [], true), completed, filter({ status: 'completed' }))).toBe(false)
    expect(matchesFilter(project([completed], [], false), completed, filter({}))).toBe(true)
  })

  it.each<[string, boolean]>([
    ['', true],
    ['RAPPORT', true],
    ['første', true],
    ['INTERN', true],
    ['ANALYSE', true],
    ['udkast kunde', true],
    ['rapport første', true],
    [' rapport', true],
    ['rapport ', true],
    ['udvikling', false],
    ['  rapport', false],
  ])('the query %j: %s', (query, expected) => {
    expect(matchesFilter(waiting, subject, filter({}), query)).toBe(expected)
  })

  it('searches an empty phase name when the phase is missing', () => {
    const orphan = { ...subject, phaseId: 'gone' }
    expect(matchesFilter(waiting, orphan, filter({}), 'analyse')).toBe(false)
    expect(matchesFilter(waiting, orphan, filter({}), 'intern ')).toBe(true)
  })
})

describe('visibleTasks', () => {
  const tasks = [task('c', { tags: ['x'] }), task('a'), task('b', { tags: ['x'] }), task('d', { status: 'completed', tags: ['x'] })]
  const chained = project(tasks, [link('a', 'b'), link('c', 'd', 'related')])

  it.each<[string, Partial<TaskFilter>, string, string[]]>([
    ['every task in the project order', {}, '', ['c', 'a', 'b', 'd']],
    ['a tag keeps that order', { tag: 'x' }, '', ['c', 'b', 'd']],
    ['blocked works out the waiting tasks itself', { status: 'blocked' }, '', ['b']],
    ['the search narrows the filter', { tag: 'x' }, 'opgave b', ['b']],
  ])('%s', (_name, overrides, query, expected) => {
    expect(visibleTasks(chained, { ...emptyFilter, ...overrides }, query).map((t) => t.id)).toEqual(expected)
  })
})
