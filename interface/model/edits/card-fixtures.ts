import { createPhase, createProject, createTask } from '../factories'
import type { BoardSettings, Phase, Project, Task } from '../schema'

/** Small boards for the card rules' tests, here and on the board. */

export function phase(id: string, patch: Partial<Phase> = {}): Phase {
  return { id, name: `Fase ${id}`, description: '', color: '#8a6fd1', height: 254, collapsed: false, locked: false, start: null, end: null, ...patch }
}

export type CardSpec = [id: string, phaseId: string, start: string, patch?: Partial<Task>]

// Monday 3 March to Sunday 30 March 2025, day width 100, weekends hidden unless asked.
export function dropBoard(
  tasks: CardSpec[],
  patch: { phases?: Phase[]; end?: string; weekends?: boolean; stackCards?: boolean; snap?: boolean } = {},
): Project {
  const project = createProject('Test', '2025-03-03', patch.end ?? '2025-03-30')
  project.phases = patch.phases ?? [phase('a'), phase('b')]
  project.board = {
    ...project.board,
    dayWidth: 100,
    weekends: patch.weekends ?? false,
    stackCards: patch.stackCards ?? false,
    snap: patch.snap ?? true,
  }
  project.tasks = tasks.map(([id, phaseId, start, extra]) => ({ ...createTask(project, phaseId, start, 28), id, title: `Kort ${id}`, ...extra }))
  return project
}

// Day width 100 ("month"), one phase "A"; 2025-03-03 is a Monday, 2025-03-07 a Friday, 2025-03-08 a Saturday.
export function cardBoard(start: string, end: string, settings: Partial<BoardSettings> = {}): Project {
  const p = createProject('Kort', start, end)
  Object.assign(p.board, { resolution: 'month' }, settings)
  p.phases = [Object.assign(createPhase('A'), { id: 'A' })]
  return p
}

/** Adds a card to phase "A"; a start without a deadline makes a one-day card. */
export function addCard(p: Project, id: string, fields: Partial<Task> = {}): Task {
  const t = Object.assign(createTask(p, 'A', p.start), { id }, fields)
  if (fields.start && !fields.deadline) t.deadline = fields.start
  p.tasks.push(t)
  return t
}
