import { describe, expect, test } from 'vitest'
import { visibleRows } from '../kit/list-window'
import { sortTaskRows, sortText, type SortKey } from './task-rows'
import { viewProject } from './view-fixtures'

const ids = (tasks: { id: string }[]) => tasks.map((task) => task.id)

describe('sortTaskRows', () => {
  const project = viewProject([
    { id: 'n1', priority: 'normal', status: 'todo', tags: ['b', 'a'], deadline: '2026-03-05', phaseId: 'ph-b' },
    { id: 'h1', priority: 'high', status: 'completed', completedAt: '2026-03-04T09:00:00.000Z', tags: ['a'], deadline: '2026-03-03' },
    { id: 'l1', priority: 'low', status: 'progress', tags: [], deadline: '2026-03-05' },
    { id: 'h2', priority: 'high', status: 'blocked', tags: ['a', 'b'], deadline: '2026-03-01', phaseId: 'ph-b' },
    { id: 'n2', priority: 'normal', status: 'completed', completedAt: '2026-03-02T09:00:00.000Z', tags: ['a b'], deadline: '2026-03-02' },
    { id: 'l2', priority: 'low', status: 'delayed', tags: ['a'], deadline: '2026-03-05' },
  ])

  test.each<[SortKey, boolean, string[]]>([
    ['priority', false, ['h1', 'h2', 'n1', 'n2', 'l1', 'l2']],
    ['priority', true, ['l1', 'l2', 'n1', 'n2', 'h1', 'h2']],
    ['completion', false, ['n1', 'l1', 'h2', 'l2', 'n2', 'h1']],
    ['status', false, ['h2', 'h1', 'n2', 'l2', 'l1', 'n1']],
    ['deadline', false, ['h2', 'n2', 'h1', 'n1', 'l1', 'l2']],
    ['deadline', true, ['n1', 'l1', 'l2', 'h1', 'n2', 'h2']],
    ['phase', false, ['h1', 'l1', 'n2', 'l2', 'n1', 'h2']],
    // Joined without spaces: "a,b" sorts after "a b" and after "a", before "b,a".
    ['tags', false, ['l1', 'h1', 'l2', 'n2', 'h2', 'n1']],
  ])('by %s, descending %s', (key, descending, expected) => {
    expect(ids(sortTaskRows(project.tasks, project.phases, key, descending))).toEqual(expected)
  })

  test('titles follow the collator given: "Å" sorts after "Z" in Danish, as "A" in English', () => {
    const titled = viewProject([
      { id: 'aa', title: 'Åben dør' },
      { id: 'z', title: 'Zebra' },
      { id: 'a', title: 'Ananas' },
    ])
    const sorted = (locale: string) => ids(sortTaskRows(titled.tasks, titled.phases, 'title', false, new Intl.Collator(locale)))
    expect(sorted('da-DK')).toEqual(['a', 'z', 'aa'])
    expect(sorted('en-US')).toEqual(['aa', 'a', 'z'])
  })

  test.each<SortKey>(['status', 'deadline', 'priority', 'completion'])('by %s, in the order the collator gives', (key) => {
    const phaseNames = new Map(project.phases.map((phase) => [phase.id, phase.name]))
    const collator = new Intl.Collator('da-DK')
    const expected = project.tasks
      .map((task, index) => ({ task, index }))
      .sort((a, b) => collator.compare(sortText(a.task, key, phaseNames), sortText(b.task, key, phaseNames)) || a.index - b.index)
    expect(ids(sortTaskRows(project.tasks, project.phases, key, false, collator))).toEqual(ids(expected.map((entry) => entry.task)))
  })

  test('a missing phase sorts as the empty name', () => {
    const orphaned = viewProject([{ id: 'x', phaseId: 'ph-b' }, { id: 'lost', phaseId: 'gone' }])
    expect(ids(sortTaskRows(orphaned.tasks, orphaned.phases, 'phase', false))).toEqual(['lost', 'x'])
  })
})

describe('visibleRows', () => {
  test.each([
    // scrollTop, viewport, bodyTop, rowHeight, count → from, to
    ['at the top, a long list', 0, 600, 100, 50, 1000, 0, 19],
    ['scrolled into the body', 5100, 600, 100, 50, 1000, 92, 121],
    ['at the end', 49_700, 600, 100, 50, 1000, 984, 1000],
    ['a short list', 0, 600, 100, 50, 6, 0, 6],
    ['an empty list', 0, 600, 100, 50, 0, 0, 0],
  ])('%s', (_, scrollTop, viewport, bodyTop, rowHeight, count, from, to) => {
    expect(visibleRows(scrollTop, viewport, bodyTop, rowHeight, count)).toEqual({ from, to })
  })
})
