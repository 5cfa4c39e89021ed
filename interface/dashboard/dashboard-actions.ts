import type { Project } from '../model/schema'
import { appStore, errorText } from '../state/store'

export const refreshedMessage = 'Projekterne er opdateret'
export const refreshFailedPrefix = 'Kunne ikke opdatere: '
export const savedAsFileMessage = 'Projekt gemt som fil'
export const duplicatedMessage = 'Projekt duplikeret'
export const minimumRefreshMs = 600

/** Writes a project file through the save dialog: true when written, false when the dialog was cancelled. */
export type ExportProjectFile = (project: Project) => Promise<boolean>

const store = () => appStore.getState()

/** Files the project in a folder, or in none with null. */
export const moveToFolder = (projectId: string, folderId: string | null) => store().setProjectFields(projectId, { folderId })
export const setFavorite = (projectId: string, favorite: boolean) => store().setProjectFields(projectId, { favorite })
export const setArchived = (projectId: string, archived: boolean) => store().setProjectFields(projectId, { archived })
export const setColorKey = (projectId: string, colorKey: Project['colorKey']) => store().setProjectFields(projectId, { colorKey })

export async function saveProjectAs(project: Project, exportProjectFile: ExportProjectFile): Promise<void> {
  const { notify } = appStore.getState()
  try {
    if (await exportProjectFile(project)) notify(savedAsFileMessage)
  } catch (error) {
    notify(errorText(error), true)
  }
}

export function duplicateAndNotify(project: Project): void {
  // A refused copy (a name too long for " — kopi") leaves the store's refusal showing.
  if (store().duplicateProject(project.id) === 'applied') store().notify(duplicatedMessage)
}

/** Reloads the stored workspace through the store; lasts at least `minimumRefreshMs` however it ends, so the indicator never just flickers. */
export async function refreshProjects(): Promise<void> {
  try {
    await store().reloadWorkspace(minimumRefreshMs)
    store().notify(refreshedMessage)
  } catch (error) {
    store().notify(refreshFailedPrefix + errorText(error), true)
  }
}

/** Takes every project out of the folder, archived ones too, and deletes the folder, in one undoable step. */
export const removeFolder = (folderId: string) => store().removeFolder(folderId)
export const createFolder = (name: string, color: string) => store().createFolder(name, color)
/** A folder that no longer exists is left alone, and the unchanged workspace makes no history entry. */
export const renameFolder = (folderId: string, name: string, color: string) => store().renameFolder(folderId, name, color)
