import { defaultPhaseColor } from './colors'
import { addDays, today } from './dates'
import type { DateString } from './dates'
import { newId } from './ids'
import type { Dependency, Phase, Project, Settings, Task, Workspace } from './schema'

export type ProjectTemplate = 'empty' | 'school' | 'construction' | 'software' | 'personal'

export const projectTemplates: Readonly<Record<ProjectTemplate, readonly string[]>> = {
  empty: [],
  school: ['Research', 'Analyse', 'Udarbejdelse', 'Aflevering'],
  construction: ['Grundlag', 'Konstruktioner', 'Beregninger', 'Dokumentation', 'Aflevering'],
  software: ['Discovery', 'Design', 'Udvikling', 'Test', 'Lancering'],
  personal: ['Idéer', 'Planlægning', 'Handling'],
}


function now(): string {
  return new Date().toISOString()
}

export function createDefaultSettings(): Settings {
  return {
    theme: 'system',
    animations: true,
    backupRetention: 20,
    backupDirectory: '',
    firstDay: 'monday',
    workweek: [1, 2, 3, 4, 5],
    dateFormat: 'da-DK',
    pngScale: 2,
    pdfSize: 'a3',
    defaultZoom: 1,
    onboarded: false,
    workSort: 'date',
    userName: '',
    sidebarCollapsed: false,
    sidebarProjectsExpanded: true,
    sidebarBoardExpanded: true,
    uiScale: 1,
    taskPalette: 'balanced',
  }
}

/** A project without phases yields an empty `phaseId`; callers refuse that case before calling. */
export function createTask(
  project: Project,
  phaseId: string = project.phases[0]?.id ?? '',
  start: DateString = project.start,
  y = 28,
): Task {
  return {
    id: newId(),
    title: 'Ny opgave',
    description: '',
    phaseId,
    color: 'yellow',
    colorMode: 'phase',
    plannedPlaceholder: null,
    status: 'todo',
    priority: 'normal',
    start,
    deadline: start,
    y,
    xOffset: 0,
    stackDetached: false,
    stackOrder: null,
    width: 218,
    height: 156,
    locked: false,
    tags: [],
    estimate: 0,
    actual: 0,
    checklist: [],
    notes: '',
    links: [],
    created: now(),
    completedAt: null,
  }
}

export function createPhase(name = 'Ny fase'): Phase {
  return {
    id: newId(),
    name,
    description: '',
    color: defaultPhaseColor,
    height: 254,
    collapsed: false,
    locked: false,
    start: null,
    end: null,
  }
}

export function createProject(name: string, start: DateString, end: DateString, template: string = 'empty'): Project {
  const phaseNames = Object.hasOwn(projectTemplates, template) ? projectTemplates[template as ProjectTemplate] : []
  const created = now()
  return {
    id: newId(),
    name,
    description: '',
    start,
    end,
    color: defaultPhaseColor,
    favorite: false,
    colorKey: null,
    folderId: null,
    archived: false,
    created,
    lastOpened: created,
    phases: phaseNames.map((phaseName) => createPhase(phaseName)),
    tasks: [],
    dependencies: [],
    milestones: [],
    board: {
      stackCards: false,
      resolution: 'week',
      grid: true,
      snap: true,
      weekends: true,
      weekNumbers: true,
      hideCompleted: false,
      minimap: true,
      presets: [],
    },
  }
}

type SampleTask = [title: string, phase: number, offset: number, color: Task['color'], status: Task['status']]

const sampleTasks: readonly SampleTask[] = [
  ['Afklar vision og rammer', 0, 0, 'sage', 'completed'],
  ['Saml referencer', 0, 6, 'yellow', 'progress'],
  ['Skitser den bærende idé', 1, 3, 'blue', 'progress'],
  ['Vælg materialer', 1, 11, 'pink', 'todo'],
  ['Beregn de første scenarier', 2, 7, 'yellow', 'todo'],
  ['Test og kvalitetssikring', 2, 16, 'sage', 'todo'],
  ['Saml tegninger og noter', 3, 12, 'violet', 'todo'],
  ['Gennemgå dokumentationen', 3, 21, 'blue', 'todo'],
  ['Forbered præsentationen', 4, 20, 'yellow', 'todo'],
  ['Aflever det samlede projekt', 4, 26, 'sage', 'todo'],
]

// Pairs of sample task numbers, counted from 1 as in the plan they come from.
const sampleDependencies: readonly [number, number][] = [
  [1, 3],
  [3, 5],
  [8, 10],
]

const samplePeriodDays = 28

export function createSampleProject(): Project {
  const start = today()
  const last = samplePeriodDays - 1
  const project = createProject('Et nyt sted at begynde', start, addDays(start, last), 'construction')
  project.description = 'Fra første idé til færdig aflevering. Et eksempel du frit kan ændre.'
  project.favorite = true

  project.tasks = sampleTasks.map(([title, phase, offset, color, status]) => {
    const task = createTask(project, project.phases[phase].id, addDays(start, offset))
    task.title = title
    task.color = color
    task.status = status
    task.deadline = addDays(start, Math.min(last, offset + 2))
    task.completedAt = status === 'completed' ? now() : null
    task.description = 'Tilføj dine detaljer, links og delopgaver her.'
    return task
  })

  project.dependencies = sampleDependencies.map(
    ([from, to]): Dependency => ({
      id: newId(),
      source: project.tasks[from - 1].id,
      target: project.tasks[to - 1].id,
      type: 'depends',
    }),
  )

  project.milestones = [
    {
      id: newId(),
      name: 'Første review',
      date: addDays(start, 13),
      color: defaultPhaseColor,
      description: 'En fælles gennemgang af retningen.',
      icon: 'diamond',
      type: null,
      locked: false,
    },
    {
      id: newId(),
      name: 'Aflevering',
      date: project.end,
      color: '#a18775',
      description: '',
      icon: 'flag',
      type: 'delivery',
      locked: true,
    },
  ]
  return project
}

export function createDefaultWorkspace(): Workspace {
  return {
    schemaVersion: 1,
    projects: [createSampleProject()],
    folders: [],
    settings: createDefaultSettings(),
  }
}
