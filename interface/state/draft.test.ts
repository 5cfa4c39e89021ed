import { describe, expect, it } from 'vitest'
import { jsonEqual, produce } from './draft'

interface Item {
  id: string
  n: number
  tags: string[]
  extra?: unknown
}

interface Tree {
  groups: { id: string; items: Item[] }[]
  settings: { theme: string; size?: number }
}

function tree(): Tree {
  const items = (group: string) => [1, 2, 3].map((n) => ({ id: `${group}${n}`, n, tags: ['x'] }))
  return {
    groups: [
      { id: 'a', items: items('a') },
      { id: 'b', items: items('b') },
    ],
    settings: { theme: 'light' },
  }
}

function frozenCopy(value: Tree): string {
  return JSON.stringify(value)
}

describe('produce', () => {
  it('returns the base itself when the recipe only reads', () => {
    const base = tree()
    const result = produce(base, (draft) => {
      void draft.groups.find((group) => group.id === 'b')?.items.map((item) => item.tags.join(','))
      void JSON.stringify(draft)
    })
    expect(result).toBe(base)
  })

  it('copies only the path to an edit and shares everything else', () => {
    const base = tree()
    const before = frozenCopy(base)
    const result = produce(base, (draft) => {
      draft.groups[1].items[2].n = 30
    })
    expect(frozenCopy(base)).toBe(before)
    expect(result.groups[1].items[2]).toEqual({ id: 'b3', n: 30, tags: ['x'] })
    expect(result).not.toBe(base)
    expect(result.groups[1].items).not.toBe(base.groups[1].items)
    expect(result.groups[0]).toBe(base.groups[0])
    expect(result.groups[1].items[0]).toBe(base.groups[1].items[0])
    expect(result.groups[1].items[2].tags).toBe(base.groups[1].items[2].tags)
    expect(result.settings).toBe(base.settings)
  })

  it.each<[string, (draft: Tree) => void, (result: Tree) => unknown, unknown]>([
    ['push', (d) => void d.groups[0].items.push({ id: 'new', n: 9, tags: [] }), (r) => r.groups[0].items.map((i) => i.id), ['a1', 'a2', 'a3', 'new']],
    ['splice, then edit a shifted entry', (d) => {
      d.groups[0].items.splice(0, 1)
      d.groups[0].items[1].n = 33
    }, (r) => r.groups[0].items.map((i) => [i.id, i.n]), [['a2', 2], ['a3', 33]]],
    ['reassign a filtered list, then edit a kept entry', (d) => {
      d.groups[0].items = d.groups[0].items.filter((i) => i.n !== 2)
      d.groups[0].items[1].tags.push('y')
    }, (r) => r.groups[0].items.map((i) => `${i.id}:${i.tags}`), ['a1:x', 'a3:x,y']],
    ['sort in place', (d) => void d.groups[0].items.sort((x, y) => y.n - x.n), (r) => r.groups[0].items.map((i) => i.id), ['a3', 'a2', 'a1']],
    ['move an entry between lists and edit it there', (d) => {
      const [moved] = d.groups[0].items.splice(0, 1)
      d.groups[1].items.push(moved)
      moved.n = 11
    }, (r) => [r.groups[0].items.length, r.groups[1].items.at(-1)], [2, { id: 'a1', n: 11, tags: ['x'] }]],
    ['delete a key and assign through Object.assign', (d) => {
      Object.assign(d.settings, { size: 2 })
      delete (d.groups[0].items[0] as Partial<Item>).tags
    }, (r) => [r.settings, Object.keys(r.groups[0].items[0])], [{ theme: 'light', size: 2 }, ['id', 'n']]],
    ['truncate through length', (d) => void (d.groups[1].items.length = 1), (r) => r.groups[1].items.map((i) => i.id), ['b1']],
  ])('%s gives plain data and leaves the base alone', (_, recipe, pick, expected) => {
    const base = tree()
    const before = frozenCopy(base)
    const result = produce(base, recipe)
    expect(pick(result)).toEqual(expected)
    expect(frozenCopy(base)).toBe(before)
    // Plain data again: a structured clone succeeds only without proxies anywhere in the tree.
    expect(structuredClone(result)).toEqual(JSON.parse(JSON.stringify(result)))
  })

  it('reads like the tree it drafts', () => {
    const base = tree()
    produce(base, (draft) => {
      expect(Array.isArray(draft.groups)).toBe(true)
      expect(Object.keys(draft.groups[0])).toEqual(['id', 'items'])
      expect('theme' in draft.settings).toBe(true)
      expect({ ...draft.settings }).toEqual({ theme: 'light' })
      expect(JSON.stringify(draft)).toBe(JSON.stringify(base))
      expect(draft.groups[0].items[0]).toBe(draft.groups[0].items[0])
      expect([...draft.groups[1].items].map((item) => item.id)).toEqual(['b1', 'b2', 'b3'])
    })
  })

  it('ignores what the recipe returns', () => {
    const base = tree()
    const result = produce(base, (draft) => draft.groups[0].items.push({ id: 'new', n: 9, tags: [] }) as unknown as void)
    expect(result.groups[0].items.map((item) => item.id)).toEqual(['a1', 'a2', 'a3', 'new'])
    expect(produce(base, () => ({ other: true }) as unknown as void)).toBe(base)
  })

  it('lets an exception of the recipe through and keeps the base', () => {
    const base = tree()
    const before = frozenCopy(base)
    expect(() =>
      produce(base, (draft) => {
        draft.groups[0].items[0].n = 100
        throw new Error('stop')
      }),
    ).toThrow('stop')
    expect(frozenCopy(base)).toBe(before)
  })
})

describe('jsonEqual', () => {
  it.each<[string, unknown, unknown, boolean]>([
    ['same values in new objects', { a: [1, { b: 'x' }] }, { a: [1, { b: 'x' }] }, true],
    ['a changed leaf', { a: [1, 2] }, { a: [1, 3] }, false],
    ['keys in another order', { a: 1, b: 2 }, { b: 2, a: 1 }, false],
    ['an undefined key against a missing one', { a: 1, b: undefined }, { a: 1 }, true],
    ['a non-finite number against null', { a: Number.NaN }, { a: null }, true],
    ['undefined inside a list against null', [undefined], [null], true],
    ['a list against an object', { a: [] }, { a: {} }, false],
    ['null against an object', { a: null }, { a: {} }, false],
    ['a longer list', [1], [1, 2], false],
  ])('%s: %s', (_, a, b, expected) => {
    expect(jsonEqual(a, b)).toBe(expected)
    expect(JSON.stringify(a) === JSON.stringify(b)).toBe(expected)
  })
})

describe('produce with unchanged writes', () => {
  it('shares an object whose fields are written back with their own values', () => {
    const base = tree()
    const result = produce(base, (draft) => {
      draft.groups[0].items[0].n = 1
      draft.groups[0].items[1].n = 20
    })
    expect(result.groups[0].items[0]).toBe(base.groups[0].items[0])
    expect(result.groups[0].items[1]).not.toBe(base.groups[0].items[1])
    expect(produce(base, (draft) => void (draft.settings.theme = 'light'))).toBe(base)
  })
})
