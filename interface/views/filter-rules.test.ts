import { describe, expect, it } from 'vitest'
import { createProject, createTask } from '../model/factories'
import { emptyFilter, type TaskFilter } from '../model/rules'
import type { FilterPreset } from '../model/schema'
import { isFilterActive, presetFilter, presetNames, savePreset, tagOptions } from './filter-rules'

const filter = (patch: Partial<TaskFilter> = {}): TaskFilter => ({ ...emptyFilter, ...patch })
const preset = (name: string, patch: Partial<TaskFilter> = {}): FilterPreset => ({ name, ...filter(patch) })

describe('isFilterActive', () => {
  it.each([
    ['nothing set', filter(), '', false],
    ['a phase', filter({ phase: 'p1' }), '', true],
    ['a status', filter({ status: 'blocked' }), '', true],
    ['a priority', filter({ priority: 'high' }), '', true],
    ['a tag', filter({ tag: 'x' }), '', true],
    ['overdue', filter({ overdue: true }), '', true],
    ['a start of the range', filter({ dateFrom: '2025-01-01' }), '', true],
    ['an end of the range', filter({ dateTo: '2025-01-01' }), '', true],
    ['a search text', filter(), 'plan', true],
    ['a single space', filter(), ' ', true],
  ])('%s', (_name, value, query, expected) => {
    expect(isFilterActive(value, query)).toBe(expected)
  })
})

describe('savePreset', () => {
  const sprint = filter({ status: 'progress' })

  it('appends a new name last', () => {
    const saved = savePreset([preset('A')], 'Sprint', sprint)
    expect(saved).toEqual([preset('A'), preset('Sprint', { status: 'progress' })])
  })

  it('replaces every preset of the same name and moves it last', () => {
    const saved = savePreset([preset('Sprint'), preset('A'), preset('Sprint', { tag: 'x' })], 'Sprint', filter({ priority: 'high' }))
    expect(saved).toEqual([preset('A'), preset('Sprint', { priority: 'high' })])
  })

  it('keeps names that differ in letter case apart', () => {
    const saved = savePreset([preset('Sprint', { status: 'progress' })], 'sprint', filter({ tag: 'y' }))
    expect(saved.map((each) => each.name)).toEqual(['Sprint', 'sprint'])
  })

  it('stores the seven filter fields, never more', () => {
    const [saved] = savePreset([], 'Alt', { ...filter({ tag: 'x' }), extra: 1 } as TaskFilter)
    expect(Object.keys(saved).sort()).toEqual(['dateFrom', 'dateTo', 'name', 'overdue', 'phase', 'priority', 'status', 'tag'])
  })
})

describe('preset and tag options', () => {
  it('lists each preset name once and no empty name; applying takes the first of a name', () => {
    const presets = [preset('B', { tag: 'first' }), preset(''), preset('A'), preset('B', { tag: 'second' }), preset('b')]
    expect(presetNames(presets)).toEqual(['B', 'A', 'b'])
    expect(presetFilter(presets, 'B')).toEqual(filter({ tag: 'first' }))
    expect(presetFilter(presets, 'C')).toBeUndefined()
  })

  it('lists distinct tags in order of first appearance, without the empty tag', () => {
    const project = createProject('Tags', '2025-01-01', '2025-02-01')
    const tasks = [['b', 'a'], [], ['', 'c', 'b'], ['A']].map((tags) => ({ ...createTask(project), tags }))
    expect(tagOptions(tasks)).toEqual(['b', 'a', 'c', 'A'])
  })
})
