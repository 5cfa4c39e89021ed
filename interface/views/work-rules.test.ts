import { describe, expect, it } from 'vitest'
import { createProject, createTask } from '../model/factories'
import type { Task } from '../model/schema'
import { columnBeside, leavesPlaceholder, placeholderHeight, sortWorkTasks, workColumns } from './work-rules'

const project = createProject('Sortering', '2025-01-01', '2025-12-31')
const task = (title: string, patch: Partial<Task> = {}): Task => ({ ...createTask(project), id: title, title, ...patch })
const titles = (tasks: readonly Task[]) => tasks.map((each) => each.title)

describe('sortWorkTasks', () => {
  it.each([
    {
      name: 'equal dates: high before normal in date order',
      sort: 'date' as const,
      tasks: [task('b', { priority: 'normal' }), task('a', { priority: 'high' })],
      expected: ['a', 'b'],
    },
    {
      name: 'date order puts an earlier normal before a later high',
      sort: 'date' as const,
      tasks: [task('høj', { priority: 'high', start: '2025-02-02', deadline: '2025-02-02' }), task('normal', { start: '2025-02-01', deadline: '2025-02-01' })],
      expected: ['normal', 'høj'],
    },
    {
      name: 'priority first puts a later high before an earlier normal',
      sort: 'priority' as const,
      tasks: [task('normal', { start: '2025-02-01', deadline: '2025-02-01' }), task('høj', { priority: 'high', start: '2025-02-02', deadline: '2025-02-02' })],
      expected: ['høj', 'normal'],
    },
    {
      name: 'priority ties fall back to the start, then the deadline',
      sort: 'priority' as const,
      tasks: [
        task('senere slut', { start: '2025-03-01', deadline: '2025-03-09' }),
        task('senere start', { start: '2025-03-02', deadline: '2025-03-02' }),
        task('tidlig slut', { start: '2025-03-01', deadline: '2025-03-03' }),
        task('lav', { priority: 'low', start: '2025-01-01', deadline: '2025-01-01' }),
      ],
      expected: ['tidlig slut', 'senere slut', 'senere start', 'lav'],
    },
    {
      // English order would give aa, zebra, æble, ø; Danish puts æ, ø and aa (å) after z.
      name: 'equal in all else, titles in Danish collation',
      sort: 'date' as const,
      tasks: [task('øl'), task('aa'), task('æble'), task('zebra')],
      expected: ['zebra', 'æble', 'øl', 'aa'],
    },
  ])('$name', ({ sort, tasks, expected }) => {
    expect(titles(sortWorkTasks(tasks, sort))).toEqual(expected)
  })

  it('leaves its input in place', () => {
    const tasks = [task('b'), task('a')]
    sortWorkTasks(tasks, 'date')
    expect(titles(tasks)).toEqual(['b', 'a'])
  })
})

describe('workColumns', () => {
  const sorted = [
    task('planlagt'),
    task('i gang flyttet', { status: 'progress', plannedPlaceholder: { height: 120 } }),
    task('blokeret', { status: 'blocked' }),
    task('i gang', { status: 'progress' }),
    task('afsluttet flyttet', { status: 'completed', plannedPlaceholder: { height: 90 } }),
    task('forsinket', { status: 'delayed' }),
  ]
  const shape = (tasks: readonly Task[]) =>
    workColumns(tasks).map((column) => ({
      status: column.status,
      items: column.items.map((item) => `${item.kind}:${item.task.title}`),
      cards: column.cards,
      placeholders: column.placeholders,
    }))

  it('puts todo, blocked and delayed in "Planlagt" with moved tasks as placeholders at their sorted place', () => {
    expect(shape(sorted)).toEqual([
      {
        status: 'todo',
        items: ['card:planlagt', 'placeholder:i gang flyttet', 'card:blokeret', 'placeholder:afsluttet flyttet', 'card:forsinket'],
        cards: 3,
        placeholders: 2,
      },
      { status: 'progress', items: ['card:i gang flyttet', 'card:i gang'], cards: 2, placeholders: 0 },
      { status: 'completed', items: ['card:afsluttet flyttet'], cards: 1, placeholders: 0 },
    ])
  })

  it('keeps the placeholders of a progress filter although "Planlagt" has no cards', () => {
    const [planned, progress] = shape(sorted.filter((each) => each.status === 'progress'))
    expect(planned).toEqual({ status: 'todo', items: ['placeholder:i gang flyttet'], cards: 0, placeholders: 1 })
    expect(progress.cards).toBe(2)
  })
})

describe('placeholders', () => {
  it.each([
    [undefined, 166],
    [null, 166],
    [0, 166],
    [Number.NaN, 166],
    [142, 142],
    [142.6, 143],
    [30, 50],
    [1200, 1000],
  ])('a card measured at %s px leaves %s px', (measured, expected) => {
    expect(placeholderHeight(measured)).toBe(expected)
  })

  it.each([
    ['todo', 'progress', true],
    ['blocked', 'completed', true],
    ['delayed', 'progress', true],
    ['todo', 'todo', false],
    ['progress', 'completed', false],
    ['completed', 'progress', false],
    ['progress', 'todo', false],
  ] as const)('%s moved to %s leaves one: %s', (status, target, expected) => {
    expect(leavesPlaceholder(status, target)).toBe(expected)
  })
})

describe('columnBeside', () => {
  it.each([
    ['todo', 'ArrowRight', 'progress'],
    ['blocked', 'ArrowRight', 'progress'],
    ['progress', 'ArrowLeft', 'todo'],
    ['progress', 'ArrowRight', 'completed'],
    ['completed', 'ArrowLeft', 'progress'],
    ['delayed', 'ArrowLeft', null],
    ['completed', 'ArrowRight', null],
    ['todo', 'ArrowUp', null],
  ] as const)('%s with %s goes to %s', (status, key, expected) => {
    expect(columnBeside(status, key)).toBe(expected)
  })
})
