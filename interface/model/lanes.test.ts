import { describe, expect, it } from 'vitest'
import { createPhase, createProject, createTask } from './factories'
import { phaseLanes } from './lanes'
import type { BoardSettings, Project, Task } from './schema'

// A week from Monday 2024-05-13.
function project(board: Partial<BoardSettings> = {}): Project {
  const p = createProject('Baner', '2024-05-13', '2024-05-19')
  p.board = { ...p.board, ...board }
  return p
}

const task = (p: Project, fields: Partial<Task> & Pick<Task, 'phaseId'>): Task => Object.assign(createTask(p, fields.phaseId, p.start), fields)

describe('phaseLanes', () => {
  function lanes(setup: (p: Project) => void, board: Partial<BoardSettings> = {}) {
    const p = project(board)
    p.phases = [createPhase('A'), createPhase('B'), createPhase('C')]
    setup(p)
    return phaseLanes(p).map(({ name, y, h }) => ({ name, y, h }))
  }

  it('stacks lanes without gaps, honouring collapse, stored height and card bottoms', () => {
    expect(
      lanes((p) => {
        p.phases[0].collapsed = true
        p.phases[1].height = 180
        p.tasks = [
          task(p, { phaseId: p.phases[0].id, y: 900 }),
          task(p, { phaseId: p.phases[1].id, y: 400, height: 156 }),
        ]
      }),
    ).toEqual([
      { name: 'A', y: 0, h: 64 },
      { name: 'B', y: 64, h: 580 },
      { name: 'C', y: 644, h: 254 },
    ])
  })

  it('grows a lane to the stacked layout, hidden completed cards included', () => {
    const result = lanes(
      (p) => {
        const phaseId = p.phases[0].id
        p.tasks = [
          task(p, { phaseId, y: 28, height: 300 }),
          task(p, { phaseId, y: 28, height: 300 }),
          task(p, { phaseId: p.phases[1].id, y: 500, height: 200, status: 'completed', completedAt: 'x' }),
        ]
      },
      { stackCards: true, hideCompleted: true },
    )
    // Collapsed stack: strip at 28, front card 42 below at 300 high.
    expect(result[0].h).toBe(28 + 42 + 300 + 24)
    expect(result[1].h).toBe(500 + 200 + 24)
  })

  it('carries every phase field and leaves the project alone', () => {
    const p = project()
    p.phases = [createPhase('Solo')]
    const before = structuredClone(p)
    const [lane] = phaseLanes(p)
    expect(lane).toEqual({ ...p.phases[0], y: 0, h: 254 })
    expect(Object.keys(lane).slice(-2)).toEqual(['y', 'h'])
    expect(p).toEqual(before)
  })
})
