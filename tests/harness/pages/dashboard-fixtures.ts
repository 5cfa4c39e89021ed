import { addDays } from '../../../interface/model/dates'
import { createDefaultSettings, createProject } from '../../../interface/model/factories'
import type { ColorKey, Folder, Project, Workspace } from '../../../interface/model/schema'
import { fixturePhase, fixtureTask } from './board-fixtures'

/** Dashboard fixtures with fixed ids, shared by the dashboard harness page, browser tests and the benchmark. */

export const dashboardStart = '2025-03-03'
export const dashboardEnd = '2025-04-27'

const phaseColors = ['#8a6fd1', '#4f8fcf', '#c9713f', '#5f9b7a', '#b8798b', '#85859a']
const taskKeys: ColorKey[] = ['sage', 'yellow', 'blue', 'pink', 'violet']

export interface DashboardProjectSpec {
  id: string
  name: string
  phases?: number
  tasksPerPhase?: number
  lastOpened?: string
  patch?: Partial<Project>
}

/** A project with `phases` phases of `tasksPerPhase` tasks each, the first task of every phase completed. */
export function dashboardProject({ id, name, phases = 4, tasksPerPhase = 3, lastOpened, patch = {} }: DashboardProjectSpec): Project {
  const project = createProject(name, dashboardStart, dashboardEnd)
  project.id = id
  project.created = '2025-03-01T08:00:00.000Z'
  project.lastOpened = lastOpened ?? project.created
  project.color = '#6388bc'
  project.phases = Array.from({ length: phases }, (_, i) => fixturePhase(`${id}-ph${i}`, `Fase ${i + 1}`, phaseColors[i % phaseColors.length]))
  project.tasks = project.phases.flatMap((phase, i) =>
    Array.from({ length: tasksPerPhase }, (_, j) =>
      fixtureTask(project, `${id}-t${i}-${j}`, phase.id, addDays(dashboardStart, i * 7 + j * 2), {
        deadline: addDays(dashboardStart, i * 7 + j * 2 + 1),
        color: taskKeys[(i + j) % taskKeys.length],
        colorMode: j === 1 ? 'phase' : 'custom',
        status: j === 0 ? 'completed' : 'todo',
        completedAt: j === 0 ? '2025-03-04T10:00:00.000Z' : null,
      }),
    ),
  )
  return Object.assign(project, patch)
}

export function dashboardFolder(id: string, name: string, color: string): Folder {
  return { id, name, color }
}

export function dashboardWorkspace(projects: Project[], folders: Folder[] = [], userName = ''): Workspace {
  const settings = { ...createDefaultSettings(), onboarded: true, userName }
  return { schemaVersion: 1, projects, folders, settings }
}

/**
 * The varied workspace the browser tests use: a favourite in a folder, a coloured project, an archived favourite,
 * a project without phases, one whose folder is gone, and one with a milestone today or later.
 */
export function variedWorkspace(today: string): Workspace {
  const projects = [
    dashboardProject({ id: 'p-school', name: 'Skoleprojekt', lastOpened: '2025-03-20T09:00:00.000Z', patch: { favorite: true, folderId: 'f-work' } }),
    dashboardProject({
      id: 'p-build',
      name: 'Byggeri på Vestervej',
      phases: 6,
      tasksPerPhase: 5,
      lastOpened: '2025-03-18T09:00:00.000Z',
      patch: {
        colorKey: 'pink',
        description: 'Tilbygning med ny tagkonstruktion og et langt forløb, der ikke kan stå på to linjer uden at blive skåret af.',
      },
    }),
    dashboardProject({ id: 'p-old', name: 'Gammel plan', lastOpened: '2025-03-25T09:00:00.000Z', patch: { archived: true, favorite: true } }),
    dashboardProject({ id: 'p-empty', name: 'Tom idé', phases: 0, lastOpened: '2025-03-10T09:00:00.000Z' }),
    dashboardProject({ id: 'p-lost', name: 'Forældreløs', lastOpened: '2025-03-10T09:00:00.000Z', patch: { folderId: 'f-gone' } }),
    dashboardProject({
      id: 'p-next',
      name: 'Næste milepæl',
      lastOpened: '2025-03-05T09:00:00.000Z',
      patch: {
        milestones: [
          { id: 'm-past', name: 'Forbi', date: '2000-01-01', color: '#c1428f', description: '', icon: 'flag', type: null, locked: false },
          { id: 'm-later', name: 'Senere', date: addDays(today, 30), color: '#c1428f', description: '', icon: 'flag', type: null, locked: false },
          { id: 'm-today', name: 'I dag', date: today, color: '#c1428f', description: '', icon: 'flag', type: null, locked: false },
        ],
      },
    }),
  ]
  return dashboardWorkspace(projects, [dashboardFolder('f-work', 'Arbejde', '#6388bc')])
}

/** "Projekt 1" … "Projekt <count>", each of 4 phases × 3 tasks, all opened at the same moment. */
export function numberedWorkspace(count: number): Workspace {
  const projects = Array.from({ length: count }, (_, i) => dashboardProject({ id: `p${i + 1}`, name: `Projekt ${i + 1}` }))
  return dashboardWorkspace(projects)
}

/**
 * Folders for the folder card's tests: "Mange" holds seven projects (the first without a colour key, the second pink),
 * "Tom mappe" is empty and stores its colour in capitals; "Løst projekt", opened last so its card comes first, belongs to no folder.
 */
export function folderWorkspace(): Workspace {
  const members = Array.from({ length: 7 }, (_, i) =>
    dashboardProject({
      id: `p-member-${i + 1}`,
      name: `Mappeprojekt ${i + 1}`,
      phases: 1,
      tasksPerPhase: 2,
      patch: { folderId: 'f-many', colorKey: i === 1 ? 'pink' : null },
    }),
  )
  const loose = dashboardProject({ id: 'p-loose', name: 'Løst projekt', phases: 1, tasksPerPhase: 2, lastOpened: '2025-03-02T08:00:00.000Z' })
  return dashboardWorkspace([...members, loose], [dashboardFolder('f-many', 'Mange', '#6388bc'), dashboardFolder('f-empty', 'Tom mappe', '#77708F')])
}
