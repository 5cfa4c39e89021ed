import { taskColor } from '../model/colors'
import type { ColorKey, Project, Workspace } from '../model/schema'

export type PaletteAction = 'newProject' | 'newTask' | 'newPhase' | 'newMilestone' | 'export' | 'fit' | 'import' | 'backup' | 'theme' | 'settings'

export interface ActionEntry {
  kind: 'action'
  action: PaletteAction
  label: string
  /** The key cap shown after the label. */
  key?: string
  value: string
}

export interface ProjectEntry {
  kind: 'project'
  projectId: string
  name: string
  value: string
}

export interface TaskEntry {
  kind: 'task'
  projectId: string
  taskId: string
  /** The task's title. */
  name: string
  projectName: string
  colorKey: ColorKey
  /** The task's colour as the light theme draws it. */
  dot: string
  value: string
}

export interface PhaseEntry {
  kind: 'phase'
  projectId: string
  phaseId: string
  name: string
  projectName: string
  value: string
}

export interface MilestoneEntry {
  kind: 'milestone'
  projectId: string
  name: string
  projectName: string
  value: string
}

export type RecordEntry = TaskEntry | PhaseEntry | MilestoneEntry

export interface PaletteEntries {
  actions: ActionEntry[]
  projects: ProjectEntry[]
  records: RecordEntry[]
}

const actionTable: { action: PaletteAction; label: string; key?: string; needsProject: boolean }[] = [
  { action: 'newProject', label: 'Nyt projekt', needsProject: false },
  { action: 'newTask', label: 'Ny opgave', key: 'N', needsProject: true },
  { action: 'newPhase', label: 'Ny fase', needsProject: true },
  { action: 'newMilestone', label: 'Ny milepæl', needsProject: true },
  { action: 'export', label: 'Eksportér projekt', needsProject: true },
  { action: 'fit', label: 'Tilpas board', key: 'F', needsProject: true },
  { action: 'import', label: 'Importér projekt', needsProject: false },
  { action: 'backup', label: 'Opret backup', needsProject: false },
  { action: 'theme', label: 'Skift lyst/mørkt tema', needsProject: false },
  { action: 'settings', label: 'Indstillinger', needsProject: false },
]

/**
 * Every entry of the palette with its search text. Record ids are unique only within a project, so the
 * texts of tasks, phases and milestones end with the project's id too: the highlight is tied to the text.
 */
export function paletteEntries(workspace: Workspace, openProject: Project | undefined): PaletteEntries {
  const actions = actionTable
    .filter((entry) => openProject || !entry.needsProject)
    .map(({ action, label, key }): ActionEntry => ({ kind: 'action', action, label, key, value: key ? `${label} ${key}` : label }))
  const projects = workspace.projects.map(
    (project): ProjectEntry => ({ kind: 'project', projectId: project.id, name: project.name, value: `projekt ${project.name} ${project.id}` }),
  )
  const records: RecordEntry[] = []
  for (const project of workspace.projects) {
    const projectName = project.name
    const projectId = project.id
    for (const task of project.tasks) {
      records.push({
        kind: 'task',
        projectId,
        taskId: task.id,
        name: task.title,
        projectName,
        colorKey: task.color,
        dot: taskColor(project, task, 'light'),
        value: [task.title, task.description, ...task.tags, projectName, task.id, projectId].join(' '),
      })
    }
    for (const phase of project.phases) {
      records.push({
        kind: 'phase',
        projectId,
        phaseId: phase.id,
        name: phase.name,
        projectName,
        value: `fase ${phase.name} ${phase.description} ${phase.id} ${projectId}`,
      })
    }
    for (const milestone of project.milestones) {
      records.push({
        kind: 'milestone',
        projectId,
        name: milestone.name,
        projectName,
        value: `milepæl ${milestone.name} ${milestone.description} ${milestone.id} ${projectId}`,
      })
    }
  }
  return { actions, projects, records }
}
