// The named edits of the workspace and the view state: components decide when, these decide how.
import type { DateString } from '../model/dates'
import type { PhaseLane } from '../model/lanes'
import type { Rect } from '../model/rect'
import { emptyFilter, type TaskFilter } from '../model/rules'
import type { BoardResolution, BoardSettings, DependencyType, Milestone, Phase, Project, Settings, Task, Workspace } from '../model/schema'
import { reorderStack } from '../model/stacks'
import * as cards from '../model/edits/cards'
import * as dependencies from '../model/edits/dependencies'
import * as phases from '../model/edits/phases'
import * as projects from '../model/edits/projects'
import * as tasks from '../model/edits/tasks'
import type { AppActions, AppState, ChangeResult, ProjectMutator } from './store-types'

export type { ProjectCardFields, ProjectFields, Viewport } from '../model/edits/projects'
export type { MoveDirection } from '../model/edits/tasks'

export interface EditActions {
  /** Settings are written outside the undo history unless `undoable`; either way the workspace is marked and saved. */
  setSettings(partial: Partial<Settings>, options?: { undoable?: boolean }): ChangeResult
  /** Filter and search text are view state: a plain store update, never a change of the workspace. */
  setFilter(partial: Partial<TaskFilter>): void
  setQuery(query: string): void
  clearFilter(): void

  removeDependency(dependencyId: string): ChangeResult
  setDependencyType(dependencyId: string, type: DependencyType): ChangeResult

  togglePhaseCollapsed(phaseId: string): ChangeResult
  setPhaseHeight(phaseId: string, height: number): ChangeResult
  reorderPhases(phaseId: string, index: number): ChangeResult
  savePhase(form: Phase, isNew: boolean): ChangeResult
  duplicatePhase(form: Phase): ChangeResult
  deletePhase(phaseId: string): ChangeResult

  /** Adds the projects, or with `replaceId` puts the one project in that one's place; `ids` are what they got. */
  importProjects(projects: readonly Project[], replaceId: string | null): { result: ChangeResult; ids: string[] }
  createProject(project: Project): ChangeResult
  editProjectDetails(projectId: string, fields: projects.ProjectFields): ChangeResult
  deleteProject(projectId: string): ChangeResult
  /** One undoable change of the project card's fields; an unknown id changes nothing. */
  setProjectFields(projectId: string, fields: projects.ProjectCardFields): ChangeResult
  duplicateProject(projectId: string): ChangeResult
  createFolder(name: string, color: string): ChangeResult
  renameFolder(folderId: string, name: string, color: string): ChangeResult
  /** Takes every project out of the folder, archived ones too, and deletes the folder, in one undoable step. */
  removeFolder(folderId: string): ChangeResult

  /** The board's viewport is kept without an undo step. */
  saveViewport(projectId: string, viewport: projects.Viewport): ChangeResult
  setBoard(partial: Partial<BoardSettings>): ChangeResult
  /** A new resolution brings back its own default day width in the same undo step. */
  setResolution(resolution: BoardResolution): ChangeResult
  setDayWidth(dayWidth: number): ChangeResult

  moveMilestone(milestoneId: string, date: DateString): ChangeResult
  addMilestone(milestone: Milestone): ChangeResult
  patchMilestone(milestoneId: string, patch: Partial<Omit<Milestone, 'id'>>): ChangeResult
  toggleMilestoneLock(milestoneId: string): ChangeResult
  deleteMilestone(milestoneId: string): ChangeResult
  reorderMilestones(milestoneId: string, index: number): ChangeResult

  /** The card goes right before the target in its stack, or last without one. */
  reorderStack(taskId: string, beforeId: string | null): ChangeResult
  toggleStackAttachment(taskId: string): ChangeResult
  /**
   * Cards let go on the board at their corners, over the board's drawn lanes, in one undoable step; the one
   * dragged onto a stack joins it.
   */
  dropCards(dropped: readonly cards.DroppedCard[], lanes: readonly PhaseLane[], stackTarget: cards.StackDropTarget | null): ChangeResult
  /** A closed stack let go with its top-left corner at `corner`; a lane that refuses it says so. */
  dropStack(ids: readonly string[], corner: Pick<Rect, 'x' | 'y'>, lanes: readonly PhaseLane[]): ChangeResult
  /** A card stretched or resized to `rect`, its lane's top at `laneTop`, in one undoable step. */
  resizeCard(taskId: string, rect: Rect, laneTop: number): ChangeResult
  /** Pastes copies of the clipboard's tasks and selects them; a locked lane takes none and says so. */
  pasteTasks(clipboard: readonly Task[]): void
  moveTasks(direction: tasks.MoveDirection): ChangeResult
}

type Host = AppState & AppActions & EditActions
type Set = (partial: Partial<AppState> | ((state: AppState) => Partial<AppState>)) => void

export const phaseLockedMessage = 'Fasen er låst'
export const stackRefusedMessage = 'Stakken kan ikke flyttes til en låst eller lukket fase'

export function createEditActions(set: Set, get: () => Host): EditActions {
  const onProject = (edit: ProjectMutator) => get().editProject(edit)
  const onWorkspace = (edit: (workspace: Workspace) => void, record = true) => get().change(edit, record)

  return {
    setSettings(partial, { undoable = false } = {}) {
      return onWorkspace((workspace) => projects.setSettings(workspace, partial), undoable)
    },
    setFilter(partial) {
      set((state) => ({ filter: { ...state.filter, ...partial } }))
    },
    setQuery(query) {
      set({ query })
    },
    clearFilter() {
      set({ filter: { ...emptyFilter }, query: '' })
    },

    removeDependency: (id) => onProject((project) => dependencies.removeDependency(project, id)),
    setDependencyType: (id, type) => onProject((project) => dependencies.setDependencyType(project, id, type)),

    togglePhaseCollapsed: (id) => onProject((project) => phases.togglePhaseCollapsed(project, id)),
    setPhaseHeight: (id, height) => onProject((project) => phases.setPhaseHeight(project, id, height)),
    reorderPhases: (id, index) => onProject((project) => void phases.reorderPhases(project.phases, id, index)),
    savePhase: (form, isNew) => onProject((project) => phases.savePhase(project, form, isNew)),
    duplicatePhase: (form) => onProject((project) => phases.duplicatePhase(project, form)),
    deletePhase: (id) => onProject((project) => phases.deletePhase(project, id)),

    importProjects(incoming, replaceId) {
      let ids: string[] = []
      const result = onWorkspace((workspace) => {
        ids = projects.importProjects(workspace, incoming, replaceId)
      })
      return { result, ids }
    },
    createProject: (project) => onWorkspace((workspace) => void workspace.projects.push(project)),
    editProjectDetails: (id, fields) => onWorkspace((workspace) => projects.patchProject(workspace, id, fields)),
    deleteProject: (id) => onWorkspace((workspace) => projects.deleteProject(workspace, id)),
    setProjectFields: (id, fields) => onWorkspace((workspace) => projects.patchProject(workspace, id, fields)),
    duplicateProject(id) {
      const source = get().workspace?.projects.find((project) => project.id === id)
      if (!source) return 'unchanged'
      const copy = projects.duplicateProject(source)
      return onWorkspace((workspace) => void workspace.projects.push(copy))
    },
    createFolder: (name, color) => onWorkspace((workspace) => projects.createFolder(workspace, name, color)),
    renameFolder: (id, name, color) => onWorkspace((workspace) => projects.renameFolder(workspace, id, name, color)),
    removeFolder: (id) => onWorkspace((workspace) => projects.removeFolder(workspace, id)),

    saveViewport: (projectId, viewport) => onWorkspace((workspace) => projects.saveViewport(workspace, projectId, viewport), false),
    setBoard: (partial) => onProject((project) => projects.patchBoard(project, partial)),
    setResolution: (resolution) => onProject((project) => projects.setResolution(project.board, resolution)),
    setDayWidth: (dayWidth) => onProject((project) => projects.setDayWidth(project, dayWidth)),

    moveMilestone: (id, date) => onProject((project) => projects.moveMilestone(project, id, date)),
    addMilestone: (milestone) => onProject((project) => projects.addMilestone(project, milestone)),
    patchMilestone: (id, patch) => onProject((project) => projects.patchMilestone(project, id, patch)),
    toggleMilestoneLock: (id) => onProject((project) => projects.toggleMilestoneLock(project, id)),
    deleteMilestone: (id) => onProject((project) => projects.deleteMilestone(project, id)),
    reorderMilestones: (id, index) => onProject((project) => void projects.reorderMilestones(project.milestones, id, index)),

    reorderStack: (id, beforeId) => onProject((project) => reorderStack(project, id, beforeId)),
    toggleStackAttachment: (id) => onProject((project) => tasks.toggleStackAttachment(project, id)),
    dropCards: (dropped, lanes, stackTarget) => onProject((project) => void cards.dropCards(project, lanes, dropped, stackTarget)),
    dropStack(ids, corner, lanes) {
      let placed = true
      const result = onProject((project) => {
        placed = cards.dropStack(project, lanes, ids, corner)
      })
      if (!placed) get().notify(stackRefusedMessage)
      return result
    },
    resizeCard: (id, rect, laneTop) => onProject((project) => cards.resizeCard(project, id, rect, laneTop)),
    pasteTasks(clipboard) {
      const project = get().currentProject()
      if (!project || project.phases.length === 0) return
      const { copies, skipped } = tasks.pasteCopies(project, clipboard)
      const applied = copies.length > 0 && onProject((draft) => tasks.insertCopies(draft, copies)) === 'applied'
      // A refused paste leaves the selection as it was.
      if (applied || copies.length === 0) get().select(copies.map((copy) => copy.id))
      if (skipped > 0) get().notify(phaseLockedMessage)
    },
    moveTasks: (direction) => onProject((project) => tasks.moveTasks(project, get().selected, direction)),
  }
}
