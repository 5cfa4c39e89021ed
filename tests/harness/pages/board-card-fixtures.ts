import { addDays } from '../../../interface/model/dates'
import type { Project, Task } from '../../../interface/model/schema'
import { fixtureDependency, fixturePhase, fixtureProject, fixtureTask } from './board-fixtures'

/**
 * Cards for the task-card browser tests: phase A holds one two-day card per status text, each on
 * a day of its own (two rows; all unlocked but `s6`), phase B a stack of three on one day and a
 * phase-coloured card with hours and a checklist. The week resolution gives 160 px per day.
 */
export const cardPeriod = { start: '2025-03-03', end: '2025-03-30' }

export const statusCards: Record<string, string> = {
  s1: 'Planlagt',
  s2: 'Afventer',
  s3: 'I gang',
  s4: 'Forsinket',
  s5: 'Afsluttet',
  s6: 'Afventer',
}

export function cardsProject(stackCards = true): Project {
  const project = fixtureProject('empty')
  project.id = 'p-cards'
  project.name = 'Kortprojekt'
  project.start = cardPeriod.start
  project.end = cardPeriod.end
  project.board.resolution = 'week'
  project.board.stackCards = stackCards
  project.phases = [fixturePhase('ph-a', 'Status', '#8a6fd1', { height: 420 }), fixturePhase('ph-b', 'Stak', '#4f8fcf', { height: 420 })]
  const day = (n: number) => addDays(cardPeriod.start, n)
  const spec: [string, string, number, number, Partial<Task>][] = [
    ['s1', 'ph-a', 0, 28, { title: 'Planlæg forløbet', color: 'sage' }],
    ['s2', 'ph-a', 2, 28, { title: 'Vent på rammerne', color: 'yellow' }],
    ['s3', 'ph-a', 4, 28, { title: 'Skriv udkastet', status: 'progress', color: 'blue' }],
    ['s4', 'ph-a', 1, 220, { title: 'Ret tegningerne', status: 'delayed', color: 'pink' }],
    ['s5', 'ph-a', 3, 220, { title: 'Send invitationer', status: 'completed', completedAt: '2025-03-04T09:00:00.000Z', color: 'violet' }],
    ['s6', 'ph-a', 5, 220, { title: 'Afvent godkendelse', status: 'blocked', color: 'yellow', locked: true }],
    ['k1', 'ph-b', 0, 28, { title: 'Første i stakken', color: 'blue', stackOrder: 0 }],
    ['k2', 'ph-b', 0, 40, { title: 'Anden i stakken', color: 'pink', stackOrder: 1 }],
    ['k3', 'ph-b', 0, 60, { title: 'Tredje i stakken', color: 'violet', stackOrder: 2 }],
    [
      'p1',
      'ph-b',
      3,
      28,
      {
        title: 'Fasefarvet kort',
        colorMode: 'phase',
        estimate: 12.5,
        priority: 'high',
        checklist: [
          { id: 'c1', title: 'Et', done: true },
          { id: 'c2', title: 'To', done: false },
        ],
      },
    ],
  ]
  project.tasks = spec.map(([id, phaseId, offset, y, patch]) =>
    fixtureTask(project, id, phaseId, day(offset), { deadline: day(offset + 1), y, colorMode: 'custom', ...patch }),
  )
  project.dependencies = [fixtureDependency('d1', 's1', 's2')]
  project.milestones = []
  return project
}
