import { describe, expect, test } from 'vitest'
import { createProject, createTask } from '../model/factories'
import { emptyFilter } from '../model/rules'
import type { Dependency, Phase, Project, Task } from '../model/schema'
import { boardGrid } from '../model/geometry'
import { stackLayout } from '../model/stacks'
import { buildEdges, edgeColor, selectedEdgeColor } from './edges'
import { buildCardNodes, buildLaneNodes, keepCardData, type NodeInputs } from './nodes'
import { nextSelection } from './selection'
import type { BoardNode, TaskFlowNode } from './types'
import { canvasSize, chainIds, displayLanes } from './working-copy'

// Lanes first, then cards, as the board hands them to the canvas.
function buildNodes(input: NodeInputs): BoardNode[] {
  const grid = boardGrid(input.project)
  return [...buildLaneNodes(input.project, input.lanes, input.canvas, grid), ...buildCardNodes(input, grid)]
}

function phase(id: string, patch: Partial<Phase> = {}): Phase {
  return { id, name: `Fase ${id}`, description: '', color: '#8a6fd1', height: 254, collapsed: false, locked: false, start: null, end: null, ...patch }
}

function board(tasks: [id: string, phaseId: string, start: string, patch?: Partial<Task>][], phases = [phase('a'), phase('b')]): Project {
  const project = createProject('Test', '2025-03-03', '2025-03-16')
  project.phases = phases
  project.board = { ...project.board, resolution: 'day' }
  project.tasks = tasks.map(([id, phaseId, start, patch]) => ({ ...createTask(project, phaseId, start, 28), id, title: `Kort ${id}`, ...patch }))
  return project
}

function inputs(project: Project, patch: Partial<NodeInputs> = {}): NodeInputs {
  const expandedStacks = patch.expandedStacks ?? new Set<string>()
  const lanes = displayLanes(project, expandedStacks, 1, 0)
  const selected = patch.selected ?? []
  const chain = patch.chain ?? false
  return {
    project,
    lanes,
    layouts: stackLayout(project, expandedStacks),
    expandedStacks,
    filter: { ...emptyFilter },
    query: '',
    chain,
    chainIds: chainIds(chain, selected, project.dependencies),
    selected,
    canvas: canvasSize(project, lanes),
    toggleStack: () => undefined,
    rebuild: () => undefined,
    ...patch,
  }
}

const cards = (nodes: BoardNode[]) => nodes.filter((node): node is TaskFlowNode => node.type === 'task')

describe('buildNodes', () => {
  test('lanes first, then cards in task order at their day and lane', () => {
    const project = board([
      ['t1', 'b', '2025-03-05', { y: 40 }],
      ['t2', 'a', '2025-03-03'],
    ])
    const nodes = buildNodes(inputs(project))
    expect(nodes.map((node) => node.id)).toEqual(['lane-a', 'lane-b', 't1', 't2'])
    const [t1, t2] = cards(nodes)
    // day 3 of a 240 px grid, in the second lane (254 high)
    expect(t1.position).toEqual({ x: 2 * 240 + 6, y: 254 + 40 })
    expect(t2.position).toEqual({ x: 6, y: 28 })
    expect(t1).toMatchObject({ width: 228, height: 156, style: { width: 228, height: 156 }, zIndex: 10, draggable: true, selected: false })
    expect(t1.data).toMatchObject({ phaseY: 254, blocked: false, phaseLocked: false, compact: false, stackCount: 0 })
    // handles centred on the left and right edges, so the canvas never has to mount a card to learn them
    expect(t1.handles).toEqual([
      { type: 'target', position: 'left', x: -12, y: 66, width: 24, height: 24 },
      { type: 'source', position: 'right', x: 216, y: 66, width: 24, height: 24 },
    ])
  })

  test('lane nodes carry colour, day width, milestone rails and the lane size', () => {
    const project = board([])
    project.milestones = [{ id: 'm', name: 'M', date: '2025-03-04', color: '#c1428f', description: '', icon: 'flag', type: null, locked: false }]
    const [lane] = buildNodes(inputs(project))
    expect(lane).toMatchObject({
      type: 'lane',
      position: { x: 0, y: 0 },
      data: { color: '#8a6fd1', collapsed: false, dayWidth: 240, milestones: [{ x: 240 + 120, color: '#c1428f' }] },
      width: 14 * 240 + 48,
      height: 254,
      selectable: false,
      draggable: false,
      connectable: false,
      zIndex: -1,
      extent: [
        [0, 0],
        [14 * 240 + 56, 508],
      ],
    })
  })

  test.each([
    ['the filter', { filter: { ...emptyFilter, priority: 'high' } }, ['t2']],
    ['the search text', { query: 'kort t1' }, ['t1']],
    ['chain mode without a selection', { chain: true }, []],
  ])('%s hides cards', (_name, patch, shown) => {
    const project = board([
      ['t1', 'a', '2025-03-03'],
      ['t2', 'a', '2025-03-05', { priority: 'high' }],
    ])
    expect(cards(buildNodes(inputs(project, patch))).map((node) => node.id)).toEqual(shown)
  })

  test('hidden completed cards and collapsed lanes have no card nodes', () => {
    const project = board(
      [
        ['t1', 'a', '2025-03-03', { status: 'completed', completedAt: 'x' }],
        ['t2', 'a', '2025-03-05'],
        ['t3', 'b', '2025-03-05'],
      ],
      [phase('a'), phase('b', { collapsed: true })],
    )
    project.board.hideCompleted = true
    expect(cards(buildNodes(inputs(project))).map((node) => node.id)).toEqual(['t2'])
  })

  test('a task without a lane is placed at lane y 0 with an unlocked phase', () => {
    const project = board([['t1', 'gone', '2025-03-03']])
    const [card] = cards(buildNodes(inputs(project)))
    expect(card.position.y).toBe(28)
    expect(card.data).toMatchObject({ phaseY: 0, phaseLocked: false })
  })

  test.each([
    ['a locked card', [{ locked: true }, {}], false, [false, true]],
    ['a locked phase', [{}, {}], true, [false, false]],
    ['a closed stack with a locked member', [{}, { locked: true }], false, [false, false]],
  ])('%s is not draggable', (_name, patches, phaseLocked, draggable) => {
    const project = board(
      [
        ['t1', 'a', '2025-03-03', patches[0]],
        ['t2', 'a', '2025-03-03', { y: 200, ...patches[1] }],
      ],
      [phase('a', { locked: phaseLocked })],
    )
    project.board.stackCards = _name.includes('stack')
    expect(cards(buildNodes(inputs(project))).map((node) => node.draggable)).toEqual(draggable)
  })

  test('an opened stack lets its unlocked cards be dragged', () => {
    const project = board([
      ['t1', 'a', '2025-03-03'],
      ['t2', 'a', '2025-03-03', { y: 200, locked: true }],
    ])
    project.board.stackCards = true
    const nodes = cards(buildNodes(inputs(project, { expandedStacks: new Set(['a:2025-03-03']) })))
    expect(nodes.map((node) => node.draggable)).toEqual([true, false])
  })

  test('two cards on one day in one phase stack: the last carries the count, the other is compact', () => {
    const project = board([
      ['t1', 'a', '2025-03-03'],
      ['t2', 'a', '2025-03-03', { y: 200 }],
    ])
    project.board.stackCards = true
    const [first, last] = cards(buildNodes(inputs(project)))
    expect(first.data).toMatchObject({ compact: true, stackMember: true, stackCount: 0, expanded: false })
    expect(first.height).toBe(48)
    expect(last.data).toMatchObject({ compact: false, stackMember: true, stackCount: 2 })
    expect(last.height).toBe(156)
  })

  test('toggleStack names the card’s stack group', () => {
    const project = board([['t1', 'a', '2025-03-05']])
    const toggled: string[] = []
    const [card] = cards(buildNodes(inputs(project, { toggleStack: (group) => toggled.push(group) })))
    card.data.toggleStack()
    expect(toggled).toEqual(['a:2025-03-05'])
  })

  test('a rebuild keeps the data object of every card whose data did not change', () => {
    const project = board([
      ['t1', 'a', '2025-03-03'],
      ['t2', 'a', '2025-03-05'],
      ['t3', 'b', '2025-03-07'],
    ])
    project.board.stackCards = true
    const handles = { toggleStack: () => undefined, rebuild: () => undefined }
    const before = buildCardNodes(inputs(project, handles))
    const dataOf = (nodes: TaskFlowNode[]) => new Map(nodes.map((node) => [node.id, node.data]))
    const edited = { ...project, tasks: project.tasks.map((task) => (task.id === 't2' ? { ...task, title: 'Ny' } : task)) }
    const after = keepCardData(dataOf(before), buildCardNodes(inputs(edited, { ...handles, selected: ['t1', 't3'] })))
    expect(after.map((node) => node.selected)).toEqual([true, false, true])
    expect(after.map((node, i) => node.data === before[i].data)).toEqual([true, false, true])
    expect(after[1].data.task.title).toBe('Ny')
  })

  test('card data carries the look and stretch limit the card draws', () => {
    const project = board([['t1', 'a', '2025-03-10', { color: 'pink', colorMode: 'custom' }]])
    project.board.dayWidth = 100
    const [card] = cards(buildNodes(inputs(project)))
    expect(card.data).toMatchObject({ dayWidth: 100, colorLight: 'var(--task-pink)', colorDark: 'var(--task-dark-pink)' })
    expect(card.data.maxWidth).toBe(7 * 100 - 12)
  })

  test('the store’s selection marks cards and a blocked task is flagged', () => {
    const project = board([
      ['t1', 'a', '2025-03-03'],
      ['t2', 'a', '2025-03-05'],
    ])
    project.dependencies = [{ id: 'd', source: 't1', target: 't2', type: 'depends' }]
    const [t1, t2] = cards(buildNodes(inputs(project, { selected: ['t2'] })))
    expect([t1.selected, t2.selected]).toEqual([false, true])
    expect([t1.data.blocked, t2.data.blocked]).toEqual([false, true])
  })
})

describe('buildEdges', () => {
  const project = board([
    ['t1', 'a', '2025-03-03'],
    ['t2', 'a', '2025-03-05'],
    ['t3', 'b', '2025-03-07', { status: 'completed', completedAt: 'x' }],
  ])
  const deps: Dependency[] = [
    { id: 'd1', source: 't1', target: 't2', type: 'depends' },
    { id: 'd2', source: 't2', target: 't3', type: 'blocks' },
    { id: 'd3', source: 't1', target: 't3', type: 'related' },
  ]

  test('one edge per dependency with both cards shown, styled by type and selection', () => {
    const nodes = buildNodes(inputs(project))
    const edges = buildEdges(deps, nodes, 'd3')
    expect(edges.map((edge) => edge.id)).toEqual(['d1', 'd2', 'd3'])
    expect(edges[0]).toMatchObject({
      source: 't1',
      target: 't2',
      type: 'default',
      label: undefined,
      selected: false,
      style: { stroke: edgeColor, strokeWidth: 1.5, strokeDasharray: undefined, filter: undefined },
      markerEnd: { type: 'arrowclosed', color: '#9191a4' },
      interactionWidth: 28,
      reconnectable: true,
      zIndex: 1001,
    })
    expect(edges[2]).toMatchObject({
      label: 'Relateret',
      selected: true,
      style: { stroke: selectedEdgeColor, strokeWidth: 3.5, strokeDasharray: '5 5', filter: 'drop-shadow(0 0 4px #9a65f570)' },
    })
    expect(edges[1].style?.strokeDasharray).toBeUndefined()
    // Announced in Danish with the cards' titles, whatever the type.
    expect(edges.map((edge) => edge.ariaLabel)).toEqual([
      'Afhængighed: Kort t1 → Kort t2',
      'Afhængighed: Kort t2 → Kort t3',
      'Afhængighed: Kort t1 → Kort t3',
    ])
  })

  test.each([
    ['depends', 'Afhænger af'],
    ['blocks', 'Blokerer'],
    ['related', 'Relateret'],
  ] as const)('the selected %s edge is labelled %s', (type, label) => {
    const [edge] = buildEdges([{ id: 'e', source: 't1', target: 't2', type }], buildNodes(inputs(project)), 'e')
    expect(edge.label).toBe(label)
  })

  test('a hidden card takes its edges with it', () => {
    const hidden = { ...project, board: { ...project.board, hideCompleted: true } }
    expect(buildEdges(deps, buildNodes(inputs(hidden)), null).map((edge) => edge.id)).toEqual(['d1'])
  })

  test('chain mode shows the linked cards and their edges only', () => {
    const chained = { ...project, tasks: [...project.tasks, { ...project.tasks[0], id: 't4' }], dependencies: deps }
    const nodes = buildNodes(inputs(chained, { chain: true, selected: ['t3'] }))
    expect(cards(nodes).map((node) => node.id)).toEqual(['t1', 't2', 't3'])
    expect(buildEdges(deps, nodes, null)).toHaveLength(3)
  })
})

describe('nextSelection', () => {
  test('applies select changes in order and ignores lanes', () => {
    const next = nextSelection(
      ['a', 'b'],
      [
        { type: 'select', id: 'b', selected: false },
        { type: 'select', id: 'c', selected: true },
        { type: 'select', id: 'lane-x', selected: true },
        { type: 'select', id: 'a', selected: true },
      ],
    )
    expect(next).toEqual(['a', 'c'])
  })
})
