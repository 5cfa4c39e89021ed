import type { DateString } from '../model/dates'
import type { TaskPatch } from '../model/edits/tasks'
import type { TaskFilter } from '../model/rules'
import type { Project, Workspace } from '../model/schema'

export type ViewId = 'board' | 'overview' | 'list' | 'timeline' | 'calendar' | 'work'
export type SaveStatus = 'saving' | 'saved' | 'error'
export type WorkspaceMutator = (workspace: Workspace) => void
export type ProjectMutator = (project: Project) => void
export type ChangeResult = 'applied' | 'unchanged' | 'refused'

export interface AppState {
  workspace: Workspace | null
  projectId: string | null
  view: ViewId
  selected: string[]
  taskId: string | null
  filter: TaskFilter
  query: string
  saveStatus: SaveStatus
  /** The host's database was deleted or replaced under it: no save can succeed for the rest of the page's life. */
  storageLost: boolean
  needsSave: boolean
  editRevision: number
  error: string
  toast: string
  /** The toast tells of a failure. */
  toastFailed: boolean
  history: Workspace[]
  future: Workspace[]
}

export interface AppActions {
  /** Whether the edit was applied, changed nothing, or was refused (so is any edit before a workspace is loaded). */
  change(mutator: WorkspaceMutator, record?: boolean): ChangeResult
  undo(): void
  redo(): void
  /** A `failed` message tells of a failure and shows as one. */
  notify(message: string, failed?: boolean): void
  ready(): Promise<void>
  /**
   * Installs the stored workspace as it is, unless anything changed the workspace meanwhile; lasts at least
   * `minimumMs` however it ends. Rejects with the failure of the wait for saves or of the load, and once storage is
   * lost, also when it was lost during the load, with `workspaceKeptRefusal`, the workspace untouched.
   */
  reloadWorkspace(minimumMs?: number): Promise<void>
  /** Installs a backup's workspace; once storage is lost it rejects with `workspaceKeptRefusal`, the workspace untouched. */
  replaceWorkspace(workspace: Workspace): Promise<void>
  checkpoint(): Promise<void>
  /** Saves the workspace again after a failed save; a failure shows as before, also as a toast, and never rejects. Once storage is lost it does nothing. */
  retrySave(): Promise<void>
  currentProject(): Project | undefined
  /** As for `change`, on the open project; without one nothing changes. */
  editProject(mutator: ProjectMutator): ChangeResult
  openProject(id: string): void
  /** Back to the projects dashboard; the histories stay until the next project is opened. */
  closeProject(): void
  setView(view: ViewId): void
  select(ids: string[]): void
  openTask(id: string | null): void
  addTask(phaseId?: string, start?: DateString, y?: number): void
  editTask(id: string, patch: TaskPatch): void
  toggleTask(id: string): void
  deleteTasks(): void
  duplicateTasks(): void
  connect(source: string, target: string): void
  reconnect(dependencyId: string, source: string, target: string): void
}
