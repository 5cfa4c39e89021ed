import { describe, expect, it } from 'vitest'
import { createPhase, createProject, createTask } from './factories'
import type { BoardSettings, Project, Task } from './schema'
import { detachFromStack, reorderStack, resolveCardCollisions, settleCards, stackLayout, stackMembers } from './stacks'

// Day width 100 ("month"): a one-day card is 88 px wide and the next day's card starts 12 px to its right.
const MON = '2024-05-13'
const TUE = '2024-05-14'
const WED = '2024-05-15'

function board(settings: Partial<BoardSettings> = {}): Project {
  const p = createProject('Stakke', MON, '2024-05-26')
  Object.assign(p.board, { resolution: 'month', stackCards: true }, settings)
  p.phases = [createPhase('A'), createPhase('B')]
  p.phases[0].id = 'A'
  p.phases[1].id = 'B'
  return p
}

function card(p: Project, id: string, fields: Partial<Task> = {}): Task {
  const t = Object.assign(createTask(p, 'A', MON), { id }, fields)
  if (fields.start && !fields.deadline) t.deadline = fields.start
  p.tasks.push(t)
  return t
}

function ys(p: Project, layout = stackLayout(p)): Record<string, number> {
  return Object.fromEntries(p.tasks.map((t) => [t.id, layout.get(t.id)!.y]))
}

describe('stackLayout', () => {
  it('draws every card at its stored place when stacking is off', () => {
    const p = board({ stackCards: false })
    card(p, 'a', { y: 28 })
    card(p, 'b', { y: 40, height: 200 })
    card(p, 'c', { y: 30, stackDetached: true })
    const layout = stackLayout(p)
    expect(Object.fromEntries(layout)).toEqual({
      a: { y: 28, height: 156, compact: false, group: 'A:2024-05-13', count: 0, xOffset: 0, groupSize: 1 },
      b: { y: 40, height: 200, compact: false, group: 'A:2024-05-13', count: 0, xOffset: 0, groupSize: 1 },
      c: { y: 30, height: 156, compact: false, group: 'task:c', count: 0, xOffset: 0, groupSize: 1 },
    })
  })

  it.each([
    ['collapsed', new Set<string>(), { y: 28, height: 48, compact: true, count: 0 }, { y: 70, height: 156, compact: false, count: 2 }],
    ['expanded', new Set(['A:2024-05-13']), { y: 28, height: 156, compact: false, count: 0 }, { y: 196, height: 156, compact: false, count: 2 }],
  ])('lays a %s stack of two from its smallest y', (_, expanded, first, front) => {
    const p = board()
    card(p, 'a', { y: 60 })
    card(p, 'b', { y: 28 })
    const layout = stackLayout(p, expanded)
    expect(layout.get('b')).toEqual({ ...first, group: 'A:2024-05-13', xOffset: 0, groupSize: 2 })
    expect(layout.get('a')).toEqual({ ...front, group: 'A:2024-05-13', xOffset: 0, groupSize: 2 })
  })

  it.each([
    ['stackOrder 0 before null with y 40', { stackOrder: 0, y: 90 }, { stackOrder: null, y: 40 }],
    ['null with y 0 before stackOrder 1', { stackOrder: null, y: 0 }, { stackOrder: 1, y: 0 }],
    ['equal keys by id', { stackOrder: 3, y: 50 }, { stackOrder: 3, y: 0 }],
  ])('orders a stack: %s', (_, front, back) => {
    const p = board()
    card(p, 'z', back)
    card(p, 'a', front)
    const layout = stackLayout(p)
    expect(layout.get('a')!.compact).toBe(true)
    expect(layout.get('z')!.count).toBe(2)
  })

  it('keeps a detached card whole and pushes it below an overlapping stack', () => {
    const p = board()
    card(p, 'a', { y: 28 })
    card(p, 'b', { y: 28 })
    card(p, 'd', { y: 40, stackDetached: true })
    const layout = stackLayout(p)
    expect(layout.get('d')).toMatchObject({ group: 'task:d', compact: false, count: 0, groupSize: 1 })
    // Stack spans 28 to 226 (strip, then a 156 px front card at 70).
    expect(ys(p, layout)).toEqual({ a: 28, b: 70, d: 238 })
  })

  it('leaves completed cards out of stacks and push-downs when they are hidden', () => {
    const p = board({ hideCompleted: true })
    card(p, 'a', { y: 28 })
    card(p, 'done', { y: 30, status: 'completed', completedAt: '2024-05-13T10:00:00.000Z' })
    card(p, 'b', { y: 200 })
    const layout = stackLayout(p)
    expect(layout.get('done')).toMatchObject({ y: 30, compact: false, groupSize: 1, count: 0 })
    expect(layout.get('a')).toMatchObject({ y: 28, compact: true, groupSize: 2 })
    expect(layout.get('b')).toMatchObject({ y: 70, count: 2 })
  })

  it.each([
    ['overlapping spans, same phase', { start: MON, deadline: TUE }, { start: TUE, deadline: TUE }, 'A', 28 + 156 + 12],
    ['different phases', { start: MON, deadline: TUE }, { start: TUE, deadline: TUE }, 'B', 38],
    ['adjacent days', { start: MON, deadline: MON }, { start: TUE, deadline: TUE }, 'A', 38],
    ['a day apart', { start: MON, deadline: MON }, { start: WED, deadline: WED }, 'A', 38],
  ])('pushes single cards apart: %s', (_, first, second, phaseId, y) => {
    const p = board()
    card(p, 'a', { ...first, y: 28 })
    card(p, 'b', { ...second, y: 38, phaseId })
    expect(ys(p)).toEqual({ a: 28, b: y })
  })

  it('pushes whole groups in order of their top, again and again until free, leaving stored y alone', () => {
    const p = board()
    card(p, 'low', { y: 300, start: TUE, stackDetached: true })
    card(p, 'wide', { y: 28, start: MON, deadline: WED })
    card(p, 's1', { y: 50, start: TUE })
    card(p, 's2', { y: 60, start: TUE })
    const stored = p.tasks.map((t) => t.y)
    const layout = stackLayout(p)
    // The stack s1/s2 (top 50) goes below "wide" (196), then "low" (top 300) goes below the stack.
    expect(ys(p, layout)).toEqual({ wide: 28, s1: 196, s2: 238, low: 238 + 156 + 12 })
    expect(p.tasks.map((t) => t.y)).toEqual(stored)
  })

  it('searches the placed groups from the first again after every move', () => {
    const p = board()
    card(p, 'D', { y: 10, height: 300, start: MON, stackDetached: true })
    card(p, 'E', { y: 20, height: 130, start: MON, deadline: TUE, stackDetached: true })
    card(p, 'Y', { y: 30, height: 400, start: WED })
    card(p, 'G', { y: 40, height: 130, start: TUE, deadline: WED })
    // G clears Y to 442, which lands on E (pushed to 322..452), so it must go on to 464.
    expect(ys(p)).toEqual({ D: 10, E: 322, Y: 30, G: 464 })
  })

  it('lays out a thousand cards with stacks and push-down without overlaps', () => {
    const p = board()
    p.end = '2024-12-31'
    const days = Array.from({ length: 200 }, (_, i) => new Date(Date.UTC(2024, 4, 13 + i, 12)).toISOString().slice(0, 10))
    for (let i = 0; i < 1000; i++) {
      const start = days[(i * 7) % days.length]
      card(p, `t${i}`, { start, deadline: days[Math.min(days.indexOf(start) + (i % 3), days.length - 1)], y: (i * 37) % 400, phaseId: i % 2 ? 'A' : 'B' })
    }
    const layout = stackLayout(p)
    const groups = new Map<string, { phase: string; start: string; end: string; top: number; bottom: number }>()
    for (const t of p.tasks) {
      const l = layout.get(t.id)!
      const g = groups.get(l.group) ?? { phase: t.phaseId, start: t.start, end: t.deadline, top: Infinity, bottom: -Infinity }
      g.end = g.end > t.deadline ? g.end : t.deadline
      g.top = Math.min(g.top, l.y)
      g.bottom = Math.max(g.bottom, l.y + l.height)
      groups.set(l.group, g)
    }
    const list = [...groups.values()]
    for (let i = 0; i < list.length; i++) {
      for (let j = i + 1; j < list.length; j++) {
        const [a, b] = [list[i], list[j]]
        if (a.phase !== b.phase || a.start > b.end || b.start > a.end) continue
        expect(a.bottom + 12 <= b.top || b.bottom + 12 <= a.top).toBe(true)
      }
    }
  })
})

describe('resolveCardCollisions', () => {
  it.each([
    ['onto an unlocked card, the other moves below', false, { dropped: 40, other: 40 + 156 + 12 }],
    ['onto a locked card, the dropped card moves below', true, { dropped: 30 + 156 + 12, other: 30 }],
  ])('dropped %s', (_, locked, expected) => {
    const p = board({ stackCards: false })
    card(p, 'other', { y: 30, locked })
    card(p, 'dropped', { y: 40 })
    resolveCardCollisions(p, ['dropped'])
    expect(ys(p)).toEqual(expected)
  })

  it('moves nothing in a locked phase, nor for unknown ids', () => {
    const p = board({ stackCards: false })
    p.phases[0].locked = true
    card(p, 'other', { y: 30 })
    card(p, 'dropped', { y: 40 })
    resolveCardCollisions(p, ['dropped', 'ghost'])
    resolveCardCollisions(p, ['ghost'])
    expect(ys(p)).toEqual({ other: 30, dropped: 40 })
  })

  it('cascades downward, ignores other phases and adjacent days, counts hidden completed cards', () => {
    const p = board({ stackCards: false, hideCompleted: true })
    card(p, 'c', { y: 200 })
    card(p, 'b', { y: 100, status: 'completed', completedAt: 'x' })
    card(p, 'next-day', { y: 40, start: TUE })
    card(p, 'other-phase', { y: 40, phaseId: 'B' })
    card(p, 'moved', { y: 40 })
    resolveCardCollisions(p, ['moved'])
    expect(ys(p)).toEqual({ moved: 40, b: 208, c: 376, 'next-day': 40, 'other-phase': 40 })
  })

  it('searches the placed cards from the first again after every move', () => {
    const p = board({ stackCards: false })
    card(p, 'D', { y: 10, height: 300, start: MON, locked: true })
    card(p, 'E', { y: 322, height: 130, start: MON, deadline: TUE })
    card(p, 'Y', { y: 30, height: 400, start: WED })
    card(p, 'G', { y: 40, height: 130, start: TUE, deadline: WED })
    resolveCardCollisions(p, ['E'])
    // G clears Y to 442, which lands on E (placed earlier, as a moved card), so it must go on to 464.
    expect(ys(p)).toEqual({ D: 10, E: 322, Y: 30, G: 464 })
  })

  it('places moved cards in list order when they tie, and locked cards never move', () => {
    const p = board({ stackCards: false })
    card(p, 'm1', { y: 40 })
    card(p, 'lock', { y: 100, locked: true })
    card(p, 'm2', { y: 40 })
    resolveCardCollisions(p, ['m2', 'm1'])
    // m1 meets the locked card first and goes below it; m2 then goes below m1.
    expect(ys(p)).toEqual({ m1: 268, lock: 100, m2: 436 })
  })
})

describe('settleCards', () => {
  it.each([
    ['pushes an overlapped card down when stacking is off', false, 28 + 156 + 12],
    ['leaves every card where it is when stacking is on', true, 40],
  ])('%s', (_, stackCards, y) => {
    const p = board({ stackCards })
    card(p, 'moved', { y: 28 })
    card(p, 'other', { y: 40 })
    settleCards(p, ['moved'])
    expect(p.tasks.map((t) => t.y)).toEqual([28, y])
  })
})

describe('stackMembers', () => {
  it('lists the stack in stack order, completed cards in, detached and other days out', () => {
    const p = board({ hideCompleted: true })
    card(p, 'c', { stackOrder: null, y: 40 })
    card(p, 'a', { stackOrder: 1 })
    card(p, 'b', { stackOrder: 1, status: 'completed', completedAt: '2025-03-03T10:00:00.000Z' })
    card(p, 'z', { stackOrder: 0 })
    card(p, 'd', { stackDetached: true, stackOrder: null })
    card(p, 'e', { start: TUE })
    expect(stackMembers(p, p.tasks[0]).map((t) => t.id)).toEqual(['z', 'a', 'b', 'c'])
  })
})

describe('reorderStack', () => {
  function stackOfThree() {
    const p = board()
    card(p, 'a', { y: 28, stackOrder: 0 })
    card(p, 'b', { y: 28, stackOrder: 1 })
    card(p, 'c', { y: 28, stackOrder: 2 })
    card(p, 'elsewhere', { y: 28, start: TUE })
    return p
  }
  const orders = (p: Project) => Object.fromEntries(p.tasks.map((t) => [t.id, t.stackOrder]))

  it.each([
    ['before the first card goes to the front', 'c', 'a', { a: 1, b: 2, c: 0 }],
    ['an empty beforeId goes to the end', 'a', '', { a: 2, b: 0, c: 1 }],
    ['no beforeId goes to the end', 'b', undefined, { a: 0, b: 2, c: 1 }],
    ['before the middle', 'a', 'c', { a: 1, b: 0, c: 2 }],
    ['a beforeId of another stack changes nothing', 'a', 'elsewhere', { a: 0, b: 1, c: 2 }],
    ['before itself changes nothing', 'b', 'b', { a: 0, b: 1, c: 2 }],
    ['an unknown task changes nothing', 'ghost', 'a', { a: 0, b: 1, c: 2 }],
  ])('%s', (_, taskId, beforeId, expected) => {
    const p = stackOfThree()
    reorderStack(p, taskId, beforeId)
    expect(orders(p)).toEqual({ ...expected, elsewhere: null })
  })

  it('renumbers a stack ordered by y and keeps hidden completed cards in it', () => {
    const p = board({ hideCompleted: true })
    card(p, 'low', { y: 90 })
    card(p, 'done', { y: 50, status: 'completed', completedAt: 'x' })
    card(p, 'high', { y: 10 })
    reorderStack(p, 'low', 'high')
    expect(orders(p)).toEqual({ low: 0, high: 1, done: 2 })
  })
})

describe('detachFromStack', () => {
  function stackOfThree(settings: Partial<BoardSettings> = {}) {
    const p = board(settings)
    card(p, 'a', { y: 28, stackOrder: 0 })
    card(p, 'b', { y: 28, stackOrder: 1 })
    card(p, 'front', { y: 28, stackOrder: 2 })
    return p
  }

  it.each([
    ['the first strip', 'a', 280],
    ['the second strip', 'b', 280],
    ['the front card', 'front', 130],
  ])('detaches %s below the rest of the collapsed stack', (_, id, y) => {
    const p = stackOfThree()
    detachFromStack(p, id)
    expect(p.tasks.find((t) => t.id === id)).toMatchObject({ stackDetached: true, stackOrder: null, y })
  })

  it('with stacking off goes below the lowest card of the same phase and day', () => {
    const p = stackOfThree({ stackCards: false })
    p.tasks[1].y = 300
    detachFromStack(p, 'a')
    expect(p.tasks[0]).toMatchObject({ stackDetached: true, y: 300 + 156 + 12 })
  })

  it('keeps a lone card at least 20 px down', () => {
    const p = board()
    card(p, 'solo', { y: 0 })
    detachFromStack(p, 'solo')
    expect(p.tasks[0]).toMatchObject({ stackDetached: true, y: 20 })
  })

  it('leaves a locked card alone', () => {
    const p = stackOfThree()
    p.tasks[0].locked = true
    const before = structuredClone(p)
    detachFromStack(p, 'a')
    detachFromStack(p, 'ghost')
    expect(p).toEqual(before)
  })
})
