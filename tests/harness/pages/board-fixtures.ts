import { addDays } from '../../../interface/model/dates'
import { createDefaultSettings, createProject, createTask } from '../../../interface/model/factories'
import { colorKeys, taskPalettes } from '../../../interface/model/colors'
import { parseWorkspace, type ColorKey, type Dependency, type DependencyType, type Phase, type Project, type Task, type Workspace } from '../../../interface/model/schema'
import { workspaceKey } from '../../../interface/state/persistence'
import { appStore } from '../../../interface/state/store'
import { seedStore } from '../../../interface/state/testing/seed'

/** Board fixtures with fixed ids and dates, shared by the board harness page, browser tests and the benchmark. */

export const fixtureStart = '2025-03-03'
export const fixtureEnd = '2025-03-30'

export function fixturePhase(id: string, name: string, color: string, patch: Partial<Phase> = {}): Phase {
  return { id, name, description: '', color, height: 254, collapsed: false, locked: false, start: null, end: null, ...patch }
}

export function fixtureTask(project: Project, id: string, phaseId: string, start: string, patch: Partial<Task> = {}): Task {
  return { ...createTask(project, phaseId, start, 28), id, title: `Opgave ${id}`, created: '2025-03-01T08:00:00.000Z', ...patch }
}

export function fixtureDependency(id: string, source: string, target: string, type: DependencyType = 'depends'): Dependency {
  return { id, source, target, type }
}

function baseProject(id: string, name: string, start = fixtureStart, end = fixtureEnd): Project {
  const project = createProject(name, start, end)
  project.id = id
  project.created = '2025-03-01T08:00:00.000Z'
  project.lastOpened = project.created
  return project
}

/** Three phases, six cards, one edge of each type and a milestone. */
export function basicProject(): Project {
  const project = baseProject('p-basic', 'Harness-projekt')
  project.phases = [
    fixturePhase('ph-a', 'Grundlag', '#8a6fd1'),
    fixturePhase('ph-b', 'Udvikling', '#4f8fcf'),
    fixturePhase('ph-c', 'Aflevering', '#c9713f'),
  ]
  const colors: ColorKey[] = ['sage', 'yellow', 'blue', 'pink', 'violet', 'sage']
  const spec: [string, string, string, number, Partial<Task>][] = [
    ['t1', 'ph-a', fixtureStart, 2, { title: 'Afklar rammer', status: 'completed', completedAt: '2025-03-05T10:00:00.000Z' }],
    ['t2', 'ph-a', '2025-03-06', 1, { title: 'Saml referencer', status: 'progress', y: 40 }],
    ['t3', 'ph-b', '2025-03-05', 3, { title: 'Skitser idéen', colorMode: 'phase' }],
    ['t4', 'ph-b', '2025-03-10', 0, { title: 'Vælg materialer', y: 60 }],
    ['t5', 'ph-c', '2025-03-12', 2, { title: 'Forbered præsentation' }],
    ['t6', 'ph-c', '2025-03-17', 1, { title: 'Aflever projektet', tags: ['slut'] }],
  ]
  project.tasks = spec.map(([id, phaseId, start, days, patch], index) =>
    fixtureTask(project, id, phaseId, start, { deadline: addDays(start, days), color: colors[index], colorMode: 'custom', ...patch }),
  )
  project.dependencies = [
    fixtureDependency('d1', 't1', 't3', 'depends'),
    fixtureDependency('d2', 't3', 't5', 'blocks'),
    fixtureDependency('d3', 't2', 't4', 'related'),
    fixtureDependency('d4', 't5', 't6', 'depends'),
  ]
  project.milestones = [
    { id: 'm1', name: 'Gennemgang', date: '2025-03-14', color: '#c1428f', description: '', icon: 'flag', type: 'review', locked: false },
  ]
  return project
}

export function emptyProject(): Project {
  return baseProject('p-empty', 'Tomt projekt')
}

/** `count` cards spread over ten phases and `days` days (a year by default), with a dependency chain through every tenth card. */
export function manyProject(count: number, days = 357): Project {
  const start = '2025-01-06'
  const project = baseProject('p-many', 'Stort projekt', start, addDays(start, days - 1))
  project.phases = Array.from({ length: 10 }, (_, i) => fixturePhase(`ph-${i}`, `Fase ${i + 1}`, ['#8a6fd1', '#4f8fcf', '#c9713f', '#5c9e6b'][i % 4]))
  const perPhase = Math.ceil(count / 10)
  const spread = days - 7
  // Three days apart, or further on a long period, so the cards reach its end.
  const gap = Math.max(3, Math.floor(spread / perPhase))
  const colors: ColorKey[] = ['sage', 'yellow', 'blue', 'pink', 'violet']
  project.tasks = Array.from({ length: count }, (_, i) => {
    const phase = i % 10
    const slot = Math.floor(i / 10)
    const start = addDays(project.start, (slot * gap) % spread)
    // Rows of four keep cards on the same days from overlapping.
    const row = Math.floor((slot * gap) / spread) + (slot % 4)
    return fixtureTask(project, `t${i}`, `ph-${phase}`, start, {
      title: `Opgave ${i + 1}`,
      deadline: addDays(start, 1),
      color: colors[i % 5],
      y: 24 + row * 176,
    })
  })
  project.phases.forEach((phase) => (phase.height = Math.max(254, 24 + Math.min(perPhase, 8) * 176)))
  project.dependencies = []
  for (let i = 10; i < count; i += 10) project.dependencies.push(fixtureDependency(`d${i}`, `t${i - 10}`, `t${i}`))
  return project
}

export type BoardSeed = 'basic' | 'empty' | 'many'

export function fixtureProject(seed: BoardSeed, cards = 1000, days?: number): Project {
  if (seed === 'empty') return emptyProject()
  if (seed === 'many') return manyProject(cards, days)
  return basicProject()
}

export function fixtureWorkspace(project: Project): Workspace {
  const settings = createDefaultSettings()
  settings.onboarded = true
  return { schemaVersion: 1, projects: [project], folders: [], settings }
}

/** `projects` projects of `cards` worked-on cards each (description, tags, checklist, link, dependencies), ids fixed: the benchmarks' large workspace. */
export function manyWorkspace(projects: number, cards: number): Workspace {
  const workspace = fixtureWorkspace(emptyProject())
  workspace.projects = Array.from({ length: projects }, (_, p) => {
    const project = manyProject(cards)
    project.id = `p-many-${p}`
    project.name = `Projekt ${p + 1}`
    project.tasks.forEach((task, i) => {
      const completed = i % 4 === 0
      Object.assign(task, {
        title: `Opgave ${i + 1} med en passende lang titel`,
        description: 'En beskrivelse af opgaven, som fylder en linje eller to i panelet.',
        status: completed ? 'completed' : 'progress',
        completedAt: completed ? '2025-02-01T09:00:00.000Z' : null,
        tags: ['analyse', 'kunde'],
        checklist: [
          { id: `${task.id}-c0`, title: 'Første punkt', done: true },
          { id: `${task.id}-c1`, title: 'Andet punkt', done: false },
        ],
        links: ['https://example.org/opgave'],
      })
    })
    // Pairs from even to odd cards; with the chain between cards ten apart they form no loop.
    for (let i = 0; i + 1 < cards; i += 2) {
      project.dependencies.push(fixtureDependency(`d-pair-${i}`, `t${i}`, `t${i + 1}`, i % 3 === 0 ? 'related' : 'depends'))
    }
    return project
  })
  return workspace
}

/**
 * Saves the built workspace, with the `motion=off` and `zoom` query flags applied, as the browser's stored data;
 * skipped when data is stored already, so a reload opens what was saved.
 */
export function storeSeed(build: () => Workspace, query: URLSearchParams): void {
  if (localStorage.getItem(workspaceKey)) return
  const workspace = build()
  if (query.get('motion') === 'off') workspace.settings.animations = false
  const zoom = query.get('zoom')
  if (zoom) workspace.settings.defaultZoom = Number(zoom)
  localStorage.setItem(workspaceKey, JSON.stringify(parseWorkspace(workspace)))
}

// The shell publishes the task palette on the root; cards read their colours from it.
export function publishPalette(): void {
  const root = document.documentElement
  const palette = taskPalettes.balanced
  root.dataset.taskPalette = 'balanced'
  for (const key of colorKeys) {
    root.style.setProperty(`--task-${key}`, palette.light[key])
    root.style.setProperty(`--task-dark-${key}`, palette.dark[key])
  }
}

/** Loads the store and opens the first project on the board; with a query, its `select` ids start selected. */
export function openFirstProject(query?: URLSearchParams): Promise<void> {
  return appStore
    .getState()
    .ready()
    .then(() => {
      const project = appStore.getState().workspace?.projects[0]
      if (!project) return
      const select = query?.get('select')
      seedStore(appStore, { projectId: project.id, view: 'board', selected: select ? select.split(',') : [] })
    })
}
