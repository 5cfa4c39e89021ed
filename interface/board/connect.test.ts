import { describe, expect, test } from 'vitest'
import { createProject, createTask } from '../model/factories'
import type { Phase, Project, Task } from '../model/schema'
import { viewportSnapshot } from './board-actions'
import { connectionOnBody, releasePoint } from './connect'

function phase(id: string, patch: Partial<Phase> = {}): Phase {
  return { id, name: id, description: '', color: '#8a6fd1', height: 254, collapsed: false, locked: false, start: null, end: null, ...patch }
}

function project(patch: Record<string, Partial<Task>> = {}, phases = [phase('a'), phase('b')]): Project {
  const result = createProject('Test', '2025-03-03', '2025-03-16')
  result.phases = phases
  result.tasks = ['A', 'B', 'C'].map((id, index) => ({ ...createTask(result, index < 2 ? 'a' : 'b'), id, ...patch[id] }))
  return result
}

describe('a connection let go on a card body', () => {
  test.each([
    ['from the right handle onto B', 'source', 'B', ['A', 'B']],
    ['from the left handle onto B', 'target', 'B', ['B', 'A']],
    ['onto the start card', 'source', 'A', null],
    ['beside every card', 'source', null, null],
    ['onto a card that is gone', 'source', 'Z', null],
  ] as const)('%s', (_name, side, drop, pair) => {
    expect(connectionOnBody(project(), { id: 'A', side }, drop)).toEqual(pair)
  })

  test('onto a locked card or a card of a locked phase nothing is made', () => {
    expect(connectionOnBody(project({ B: { locked: true } }), { id: 'A', side: 'source' }, 'B')).toBeNull()
    expect(connectionOnBody(project({}, [phase('a'), phase('b', { locked: true })]), { id: 'A', side: 'source' }, 'C')).toBeNull()
    // The start card's own lock does not matter.
    expect(connectionOnBody(project({ A: { locked: true } }), { id: 'A', side: 'source' }, 'B')).toEqual(['A', 'B'])
  })

  test('the release point of a touch is its first changed touch', () => {
    expect(releasePoint({ clientX: 4, clientY: 5 } as MouseEvent)).toEqual({ x: 4, y: 5 })
    expect(releasePoint({ changedTouches: [{ clientX: 7, clientY: 8 }] } as unknown as TouchEvent)).toEqual({ x: 7, y: 8 })
    expect(releasePoint({ changedTouches: [] } as unknown as TouchEvent)).toBeNull()
  })
})

describe('viewport snapshot', () => {
  test('takes the size of the canvas element, 1000 by 700 before it has one', () => {
    const view = { x: -40, y: -12, zoom: 0.75 }
    expect(viewportSnapshot(view, { clientWidth: 1093, clientHeight: 736 })).toEqual({ ...view, width: 1093, height: 736 })
    expect(viewportSnapshot(view, { clientWidth: 0, clientHeight: 0 })).toEqual({ ...view, width: 1000, height: 700 })
    expect(viewportSnapshot(view, null)).toEqual({ ...view, width: 1000, height: 700 })
  })
})
