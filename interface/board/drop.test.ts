import { describe, expect, test } from 'vitest'
import { dropBoard, phase } from '../model/edits/card-fixtures'
import { doubleClickY, findStackTarget, stackDelta, type DragNode } from './drop'

describe('drag geometry', () => {
  test.each([
    [254, 10, 24],
    [254, 200, 74],
    [254, 60, 60],
    [180, 10, 24],
    [180, 170, 24],
    [600, 500, 420],
  ])('in a lane %s px tall a double-click %s px below the top adds at y %s', (h, offset, y) => {
    expect(doubleClickY({ y: 300, h }, 300 + offset)).toBe(y)
  })

  test('a dragged stack moves as one block inside the node extent', () => {
    const cards = [
      { id: 'a', start: { x: 106, y: 40 }, width: 188, height: 48 },
      { id: 'b', start: { x: 106, y: 82 }, width: 288, height: 156 },
    ]
    const canvas = { width: 2000, height: 600 }
    expect(stackDelta(cards, { x: 50, y: 30 }, canvas)).toEqual({ x: 50, y: 30 })
    expect(stackDelta(cards, { x: -500, y: -500 }, canvas)).toEqual({ x: -100, y: -20 })
    expect(stackDelta(cards, { x: 5000, y: 5000 }, canvas)).toEqual({ x: 2000 - 20 - 394, y: 600 - 20 - 238 })
  })
})

describe('the stack mark', () => {
  test.each([
    ['detached', { stackDetached: true }, {}],
    ['locked', { locked: true }, {}],
    ['in a collapsed phase', {}, { collapsed: true }],
    ['in a locked phase', {}, { locked: true }],
  ])('no stack mark over a card %s', (_name, taskPatch, phasePatch) => {
    const project = dropBoard(
      [
        ['t', 'b', '2025-03-10', taskPatch],
        ['m', 'a', '2025-03-04'],
      ],
      { stackCards: true, phases: [phase('a'), phase('b', phasePatch)] },
    )
    const nodes: DragNode[] = [
      { id: 't', type: 'task', position: { x: 106, y: 300 }, measured: { width: 88, height: 156 } },
      { id: 'm', type: 'task', position: { x: 120, y: 320 }, measured: { width: 88, height: 156 } },
    ]
    expect(findStackTarget(project, nodes, nodes[1], 100)).toBeNull()
    project.tasks[0] = { ...project.tasks[0], stackDetached: false, locked: false }
    project.phases[1] = phase('b')
    expect(findStackTarget(project, nodes, nodes[1], 100)).toBe('t')
    project.board.stackCards = false
    expect(findStackTarget(project, nodes, nodes[1], 100)).toBeNull()
  })

  test('the stack mark needs a strict overlap and skips lanes', () => {
    const project = dropBoard([['t', 'a', '2025-03-10'], ['m', 'a', '2025-03-04']], { stackCards: true })
    const lane: DragNode = { id: 'lane-a', type: 'lane', position: { x: 0, y: 0 }, measured: { width: 3000, height: 254 } }
    const t: DragNode = { id: 't', type: 'task', position: { x: 100, y: 0 }, measured: { width: 100, height: 100 } }
    expect(findStackTarget(project, [lane, t], { id: 'm', position: { x: 200, y: 0 }, measured: { width: 50, height: 50 } }, 100)).toBeNull()
    expect(findStackTarget(project, [lane, t], { id: 'm', position: { x: 199, y: 99 } }, 100)).toBe('t')
  })
})
