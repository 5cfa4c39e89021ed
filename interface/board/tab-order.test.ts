import { describe, expect, test } from 'vitest'
import { createProject, createTask } from '../model/factories'
import { boardGrid } from '../model/geometry'
import { emptyFilter } from '../model/rules'
import type { Phase, Project, Task } from '../model/schema'
import { stackLayout } from '../model/stacks'
import { buildCardNodes } from './nodes'
import { cardPlaces, readingOrder, type CardPlace } from './tab-order'
import { canvasSize, displayLanes } from './working-copy'

const at = (id: string, lane: number, x: number, y: number): CardPlace => ({ id, lane, x, y })

describe('readingOrder', () => {
  test.each<[name: string, cards: CardPlace[], order: string[]]>([
    ['lanes from the top before days', [at('late-first', 0, 900, 40), at('early-second', 1, 0, 40)], ['late-first', 'early-second']],
    ['days before heights within a lane', [at('low-early', 0, 100, 400), at('high-late', 0, 300, 20)], ['low-early', 'high-late']],
    ['from the top on one day', [at('below', 2, 100, 300), at('above', 2, 100, 60)], ['above', 'below']],
    ['a card made later in an earlier lane and day comes first', [at('b', 0, 500, 20), at('c', 1, 100, 20), at('new', 0, 0, 20)], ['new', 'b', 'c']],
    ['equal places keep their stored order', [at('one', 0, 0, 20), at('two', 0, 0, 20)], ['one', 'two']],
    ['a card without a lane reads first', [at('laned', 0, 0, 20), at('loose', -1, 400, 20)], ['loose', 'laned']],
    ['no cards', [], []],
  ])('%s', (_name, cards, order) => {
    expect(readingOrder(cards)).toEqual(order)
  })
})

describe('cardPlaces', () => {
  function phase(id: string): Phase {
    return { id, name: id, description: '', color: '#8a6fd1', height: 254, collapsed: false, locked: false, start: null, end: null }
  }

  // Stored in the order they were made, which is not the order they read in.
  function board(stackCards: boolean): Project {
    const project = createProject('Test', '2025-03-03', '2025-03-16')
    project.phases = [phase('a'), phase('b')]
    project.board = { ...project.board, resolution: 'day', stackCards }
    const task = (id: string, phaseId: string, start: string, patch: Partial<Task> = {}): Task => ({ ...createTask(project, phaseId, start, 28), id, ...patch })
    project.tasks = [
      task('b-late', 'b', '2025-03-10'),
      task('a-late', 'a', '2025-03-08'),
      task('a-stack-2', 'a', '2025-03-04', { y: 40, stackOrder: 2 }),
      task('b-early', 'b', '2025-03-03'),
      task('a-stack-1', 'a', '2025-03-04', { y: 200, stackOrder: 1 }),
    ]
    return project
  }

  test.each([
    ['with stacking on, a stack reads in its stack order', true, ['a-stack-1', 'a-stack-2', 'a-late', 'b-early', 'b-late']],
    ['with stacking off, cards of one day read from the top', false, ['a-stack-2', 'a-stack-1', 'a-late', 'b-early', 'b-late']],
  ])('%s', (_name, stackCards, order) => {
    const project = board(stackCards)
    const expandedStacks = new Set<string>()
    const lanes = displayLanes(project, expandedStacks, 1, 0)
    const nodes = buildCardNodes(
      {
        project,
        lanes,
        layouts: stackLayout(project, expandedStacks),
        expandedStacks,
        filter: { ...emptyFilter },
        query: '',
        chain: false,
        chainIds: new Set(),
        selected: [],
        canvas: canvasSize(project, lanes),
        toggleStack: () => undefined,
        rebuild: () => undefined,
      },
      boardGrid(project),
    )
    expect(readingOrder(cardPlaces(nodes, lanes))).toEqual(order)
  })
})
