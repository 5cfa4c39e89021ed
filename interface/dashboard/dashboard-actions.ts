import { duplicateProject } from '../model/factories'
import { newId } from '../model/ids'
import type { Project } from '../model/schema'
import { loadWorkspace, waitForSaves } from '../state/persistence'
import { appStore, errorText } from '../state/store'

export const refreshedMessage = 'Projekterne er opdateret'
export const refreshFailedPrefix = 'Kunne ikke opdatere: '
export const savedAsFileMessage = 'Projekt gemt som fil'
export const duplicatedMessage = 'Projekt duplikeret'
export const minimumRefreshMs = 600

/** Writes a project file through the save dialog: true when written, false when the dialog was cancelled. */
export type ExportProjectFile = (project: Project) => Promise<boolean>

/** One undoable change of the project with that id; an unknown id changes nothing. */
function editProjectById(id: string, edit: (project: Project) => void): boolean {
  return appStore.getState().change((workspace) => {
    const project = workspace.projects.find((candidate) => candidate.id === id)
    if (project) edit(project)
  })
}

/** Files the project in a folder, or in none with null. */
export function moveToFolder(projectId: string, folderId: string | null): boolean {
  return editProjectById(projectId, (project) => {
    project.folderId = folderId
  })
}

export function setFavorite(projectId: string, favorite: boolean): boolean {
  return editProjectById(projectId, (project) => {
    project.favorite = favorite
  })
}

export function setArchived(projectId: string, archived: boolean): boolean {
  return editProjectById(projectId, (project) => {
    project.archived = archived
  })
}

export function setColorKey(projectId: string, colorKey: Project['colorKey']): boolean {
  return editProjectById(projectId, (project) => {
    project.colorKey = colorKey
  })
}

export async function saveProjectAs(project: Project, exportProjectFile: ExportProjectFile): Promise<void> {
  const { notify } = appStore.getState()
  try {
    if (await exportProjectFile(project)) notify(savedAsFileMessage)
  } catch (error) {
    notify(errorText(error))
  }
}

export function duplicateAndNotify(project: Project): void {
  const copy = duplicateProject(project)
  // A refused copy (a name too long for " — kopi") leaves the store's refusal showing.
  const applied = appStore.getState().change((workspace) => {
    workspace.projects.push(copy)
  })
  if (applied) appStore.getState().notify(duplicatedMessage)
}

const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms))

/**
 * Reloads the stored workspace and installs it as it is, unless anything changed the workspace meanwhile; lasts at
 * least `minimumRefreshMs` however it ends, so the indicator never just flickers.
 */
export async function refreshProjects(): Promise<void> {
  const store = appStore
  const { editRevision, workspace } = store.getState()
  try {
    try {
      await waitForSaves()
    } catch (error) {
      await pause(minimumRefreshMs)
      throw error
    }
    const [loaded] = await Promise.allSettled([loadWorkspace(), pause(minimumRefreshMs)])
    if (loaded.status === 'rejected') throw loaded.reason
    const now = store.getState()
    // A change without a history entry (an opening's stamp, a board's viewport) moves the workspace, not the revision.
    if (now.editRevision === editRevision && now.workspace === workspace) store.setState({ workspace: loaded.value })
    store.getState().notify(refreshedMessage)
  } catch (error) {
    store.getState().notify(refreshFailedPrefix + errorText(error))
  }
}

/** Takes every project out of the folder, archived ones too, and deletes the folder, in one undoable step. */
export function removeFolder(folderId: string): boolean {
  return appStore.getState().change((workspace) => {
    for (const project of workspace.projects) if (project.folderId === folderId) project.folderId = null
    workspace.folders = workspace.folders.filter((folder) => folder.id !== folderId)
  })
}

export function createFolder(name: string, color: string): boolean {
  return appStore.getState().change((workspace) => {
    workspace.folders.push({ id: newId(), name, color })
  })
}

/** A folder that no longer exists is left alone, and the unchanged workspace makes no history entry. */
export function renameFolder(folderId: string, name: string, color: string): boolean {
  return appStore.getState().change((workspace) => {
    const folder = workspace.folders.find((candidate) => candidate.id === folderId)
    if (!folder) return
    folder.name = name
    folder.color = color
  })
}
