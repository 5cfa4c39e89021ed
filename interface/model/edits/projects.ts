import type { DateString } from '../dates'
import { newId } from '../ids'
import { moveById } from '../lists'
import type { BoardResolution, BoardSettings, Milestone, Project, Settings, Workspace } from '../schema'
import { settleCards } from '../stacks'
import { copyName, copyTask } from './tasks'

const importSuffix = ' — import'

/** What the dashboard's card menu sets on a project. */
export type ProjectCardFields = Partial<Pick<Project, 'folderId' | 'favorite' | 'archived' | 'colorKey'>>

/** What the project dialog edits. */
export type ProjectFields = Pick<Project, 'name' | 'description' | 'start' | 'end' | 'colorKey'>

/** The board's stored viewport. */
export type Viewport = NonNullable<BoardSettings['viewport']>

const byId = (workspace: Workspace, projectId: string) => workspace.projects.find((candidate) => candidate.id === projectId)

export function setSettings(workspace: Workspace, partial: Partial<Settings>): void {
  Object.assign(workspace.settings, partial)
}

/** An unknown id changes nothing. */
export function patchProject(workspace: Workspace, projectId: string, fields: ProjectCardFields | ProjectFields): void {
  const project = byId(workspace, projectId)
  if (project) Object.assign(project, fields)
}

export function deleteProject(workspace: Workspace, projectId: string): void {
  workspace.projects = workspace.projects.filter((project) => project.id !== projectId)
}

/** Stamps the project as opened now. */
export function markOpened(workspace: Workspace, projectId: string, stamp: string): void {
  const project = byId(workspace, projectId)
  if (project) project.lastOpened = stamp
}

export function saveViewport(workspace: Workspace, projectId: string, view: Viewport): void {
  const project = byId(workspace, projectId)
  if (project) project.board.viewport = { x: view.x, y: view.y, zoom: view.zoom }
}

/** A copy sharing no id with its source (links and phases follow their tasks), named as a copy and not archived. */
export function duplicateProject(project: Project, created = new Date().toISOString()): Project {
  const ids = new Map<string, string>()
  for (const phase of project.phases) ids.set(phase.id, newId())
  for (const task of project.tasks) ids.set(task.id, newId())
  const remap = (id: string) => ids.get(id) ?? id

  const copy = structuredClone(project)
  copy.id = newId()
  copy.name = copyName(project.name)
  copy.archived = false
  copy.created = created
  for (const phase of copy.phases) phase.id = remap(phase.id)
  copy.tasks = project.tasks.map((task) => copyTask(task, { id: remap(task.id), phaseId: remap(task.phaseId) }))
  for (const dependency of copy.dependencies) {
    dependency.id = newId()
    dependency.source = remap(dependency.source)
    dependency.target = remap(dependency.target)
  }
  for (const milestone of copy.milestones) milestone.id = newId()
  return copy
}

/**
 * Adds the projects to the workspace as new projects (a fresh id, " — import" once after a name already taken), or with
 * `replaceId` puts the one project in that project's place under its id. A folder is kept only if this workspace has it.
 * Returns the ids the projects got, in order.
 */
export function importProjects(workspace: Workspace, projects: readonly Project[], replaceId: string | null): string[] {
  const folders = new Set(workspace.folders.map((folder) => folder.id))
  return projects.map((project) => {
    const copy = { ...project, id: replaceId ?? newId(), folderId: project.folderId !== null && folders.has(project.folderId) ? project.folderId : null }
    if (replaceId !== null) {
      const at = workspace.projects.findIndex((candidate) => candidate.id === replaceId)
      if (at >= 0) workspace.projects[at] = copy
      else workspace.projects.push(copy)
    } else {
      if (workspace.projects.some((candidate) => candidate.name === copy.name)) copy.name += importSuffix
      workspace.projects.push(copy)
    }
    return copy.id
  })
}

export function createFolder(workspace: Workspace, name: string, color: string): void {
  workspace.folders.push({ id: newId(), name, color })
}

/** A folder that no longer exists is left alone. */
export function renameFolder(workspace: Workspace, folderId: string, name: string, color: string): void {
  const folder = workspace.folders.find((candidate) => candidate.id === folderId)
  if (!folder) return
  folder.name = name
  folder.color = color
}

/** Takes every project out of the folder, archived ones too, and deletes the folder. */
export function removeFolder(workspace: Workspace, folderId: string): void {
  for (const project of workspace.projects) if (project.folderId === folderId) project.folderId = null
  workspace.folders = workspace.folders.filter((folder) => folder.id !== folderId)
}

export function patchBoard(project: Project, partial: Partial<BoardSettings>): void {
  Object.assign(project.board, partial)
}

/** A new resolution brings back its own default day width. */
export function setResolution(board: BoardSettings, resolution: BoardResolution): void {
  board.resolution = resolution
  delete board.dayWidth
}

/** A custom day width; the cards settle again at the new scale. */
export function setDayWidth(project: Project, dayWidth: number): void {
  project.board.dayWidth = dayWidth
  settleCards(
    project,
    project.tasks.map((task) => task.id),
  )
}

export function moveMilestone(project: Project, milestoneId: string, day: DateString): void {
  const milestone = project.milestones.find((candidate) => candidate.id === milestoneId)
  if (!milestone || milestone.locked) return
  milestone.date = day
  if (day < project.start) project.start = day
  if (day > project.end) project.end = day
}

/** Appends the milestone and widens the period to hold it. */
export function addMilestone(project: Project, milestone: Milestone): void {
  project.milestones.push(milestone)
  if (milestone.date > project.end) project.end = milestone.date
  if (milestone.date < project.start) project.start = milestone.date
}

/** Edits one milestone in place; an unknown id changes nothing. */
export function patchMilestone(project: Project, milestoneId: string, patch: Partial<Omit<Milestone, 'id'>>): void {
  const milestone = project.milestones.find((candidate) => candidate.id === milestoneId)
  if (milestone) Object.assign(milestone, patch)
}

export function toggleMilestoneLock(project: Project, milestoneId: string): void {
  const milestone = project.milestones.find((candidate) => candidate.id === milestoneId)
  if (milestone) milestone.locked = !milestone.locked
}

/** Moves milestone `id` to `index` of the list without it, clamped; false when no milestone has that id. */
export const reorderMilestones: (list: Milestone[], id: string, index: number) => boolean = moveById

export function deleteMilestone(project: Project, milestoneId: string): void {
  project.milestones = project.milestones.filter((candidate) => candidate.id !== milestoneId)
}
