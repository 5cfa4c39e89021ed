import { describe, expect, it } from 'vitest'
import { createProject, createTask } from '../model/factories'
import type { Task } from '../model/schema'
import { columnBeside, drawnRuns, heldItems, leavesPlaceholder, placeholderHeight, sortWorkTasks, workColumns, workItemOffsets, type WorkItem } from './work-rules'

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

describe('drawing a long column', () => {
  const card = (id: string): WorkItem => ({ kind: 'card', task: task(id), position: 0 })
  const placeholder = (id: string, height: number): WorkItem => ({ kind: 'placeholder', task: task(id, { status: 'progress', plannedPlaceholder: { height } }) })
  const items = [card('a'), placeholder('b', 90), card('c'), card('d'), card('e')]

  it('stacks measured heights, a placeholder by its own height and the gap, and the rest by the estimate', () => {
    const measured = new Map([['card:c', 200], ['card:b', 999]])
    expect([...workItemOffsets(items, measured, 160, 11)]).toEqual([0, 160, 261, 461, 621, 781])
    expect([...workItemOffsets([], measured, 160, 11)]).toEqual([0])
  })

  it.each([
    { name: 'nothing focused or dragged: the two ends', focused: null, dragged: null, held: [0, 4] },
    { name: 'the focused card and its neighbours', focused: 'c', dragged: null, held: [0, 4, 1, 2, 3] },
    { name: 'a focused first card reaches before the list', focused: 'a', dragged: null, held: [0, 4, -1, 0, 1] },
    { name: 'the dragged card', focused: null, dragged: 'd', held: [0, 4, 3] },
    { name: 'a placeholder of the focused id is not the card', focused: 'b', dragged: 'b', held: [0, 4] },
    { name: 'a card of another column', focused: 'x', dragged: 'y', held: [0, 4] },
  ])('holds $name', ({ focused, dragged, held }) => {
    expect(heldItems(items, focused, dragged)).toEqual(held)
  })

  it('holds nothing in an empty column', () => {
    expect(heldItems([], 'a', 'a')).toEqual([])
  })

  it.each([
    { name: 'the window alone', window: { from: 3, to: 6 }, held: [], count: 10, runs: [[3, 6]] },
    { name: 'the ends apart from the window', window: { from: 4, to: 7 }, held: [0, 9], count: 10, runs: [[0, 1], [4, 7], [9, 10]] },
    { name: 'held items touching or inside the window join it', window: { from: 4, to: 7 }, held: [3, 5, 7, 8], count: 10, runs: [[3, 9]] },
    { name: 'neighbours past either end are dropped', window: { from: 0, to: 2 }, held: [-1, 0, 1, 12], count: 10, runs: [[0, 2]] },
    { name: 'a window beyond a shrunken column is cut to it', window: { from: 40, to: 60 }, held: [0, 4], count: 5, runs: [[0, 1], [4, 5]] },
    { name: 'held items in any order, repeated', window: { from: 0, to: 0 }, held: [9, 2, 2, 3], count: 10, runs: [[2, 4], [9, 10]] },
    { name: 'an empty column', window: { from: 0, to: 3 }, held: [], count: 0, runs: [] },
  ])('draws $name', ({ window, held, count, runs }) => {
    expect(drawnRuns(window, held, count).map((run) => [run.from, run.to])).toEqual(runs)
  })
})
