import { create } from 'zustand'
import { connectRefusal, movedDependency, reconnectRefused, replaceDependency } from '../model/edits/dependencies'
import { markOpened } from '../model/edits/projects'
import { copyTasks, patchTask, placeNewTask, removeTasks } from '../model/edits/tasks'
import { createTask } from '../model/factories'
import { newId } from '../model/ids'
import { emptyFilter } from '../model/rules'
import { loadedSchema } from '../model/load-schema'
import type { Dependency, Workspace } from '../model/schema'
import { assertStorable } from '../model/stored-text'
import { createEditActions, phaseLockedMessage, type EditActions } from './actions'
import { createBackup, loadWorkspace, saveWorkspace, waitForSaves } from './persistence'
import { createSaveTracker } from './save-tracker'
import { jsonEqual, produce } from './draft'
import type { AppActions, AppState, ProjectMutator, WorkspaceMutator } from './store-types'
import { platform, type Platform } from './platform'
import { savedText, type SavedText } from './workspace-text'

export type * from './store-types'
export type { EditActions } from './actions'
export type { TaskPatch } from '../model/edits/tasks'
export { phaseLockedMessage }

export const historyLimit = 50
export const toastDuration = 3500
/** A toast that carries the explanation of a lost storage, long enough to read it. */
export const lostToastDuration = 15_000
/** The wait before a failed save is tried again by itself; it doubles after each further failure, up to the longest. */
export const firstRetryDelay = 1000
export const longestRetryDelay = 10_000

export const refusedPrefix = 'Ændring afvist: '
/** The failed save's button, in the top bar and in an open task panel. */
export const saveFailedLabel = 'Gemning fejlede · prøv igen'
export const deletedMessage = 'Opgaver slettet · Ctrl+Z for at fortryde'
export const noPhaseMessage = 'Opret en fase først'
export const cycleMessage = 'Forbindelsen ville skabe en cirkulær afhængighed'
export const reconnectRefusedMessage = 'Denne forbindelse ville være duplikeret eller cirkulær'

export type AppStore = AppState & AppActions & EditActions

export function initialState(): AppState {
  return {
    workspace: null,
    projectId: null,
    view: 'board',
    selected: [],
    taskId: null,
    filter: { ...emptyFilter },
    query: '',
    saveStatus: 'saved',
    storageLost: false,
    needsSave: false,
    editRevision: 0,
    error: '',
    toast: '',
    toastFailed: false,
    history: [],
    future: [],
  }
}

/** How the host's refusal begins once its database was deleted or replaced under it: no save succeeds while that lasts. */
export const cannotSavePrefix = 'Vestrand can no longer save: '

/** The failed save's button once nothing can be stored any more, where a retry could not help. */
export const savingLostLabel = 'Kan ikke længere gemme'
/** How the work of the window is kept once nothing can be stored, named as the interface names its places. */
export const keepWorkAdvice =
  'Gem hvert projekt for sig med “Gem som…” i projektets menu under “Projekter”; mapper, indstillinger og dit navn kommer ikke med.'
/** What every place says of the host's refusal once nothing can be stored any more. */
export const savingLostText = `Vestrand kan ikke længere gemme: databasen blev slettet eller erstattet, mens Vestrand kørte, så intet mere kan gemmes. Dit arbejde findes kun i dette vindue. ${keepWorkAdvice} Luk derefter Vestrand med “Luk uden at gemme”.`

/**
 * A host error string stays as it is, except the refusal once nothing can be stored, which reads `savingLostText`;
 * an Error reads "Error: message"; a validation error is its issue list.
 */
export function errorText(error: unknown): string {
  return savingLost(error) ? savingLostText : String(error)
}

/** Whether `error` is the host's refusal that says nothing can be stored any more, not only that this save failed. */
export function savingLost(error: unknown): boolean {
  return String(error).startsWith(cannotSavePrefix)
}

/**
 * What a reload or a restore is refused with once storage is lost: the window then holds the only copy of the work. In
 * the host's form, so every place that shows a failure reads it as the loss and says `savingLostText`.
 */
export const workspaceKeptRefusal = `${cannotSavePrefix}the window holds the only copy of the work, so nothing read from storage or a backup replaces it.`

/** Nothing can be stored any more: the host said so, or refused a save with that reason. */
export function storeLost({ storageLost }: Pick<AppState, 'storageLost'>): boolean {
  return storageLost
}

const now = () => new Date().toISOString()
const pause = (ms: number) => new Promise<void>((resolve) => setTimeout(resolve, ms))

const isCloneError = (error: unknown) =>
  typeof error === 'object' && error !== null && (error as { name?: unknown }).name === 'DataCloneError'

/** The edited copy; untouched parts are shared with the current workspace, which is never edited itself. */
function applyMutator(workspace: Workspace, mutator: WorkspaceMutator): Workspace {
  try {
    return produce(workspace, mutator)
  } catch (error) {
    // A mutator that clones part of its draft needs a plain copy; the draft's writes are discarded with it.
    if (!isCloneError(error)) throw error
    const copy = structuredClone(workspace)
    mutator(copy)
    return copy
  }
}

/**
 * The selection beside an open task, which the keys act on as the panel shows it: a selection that names no task of
 * the open project (nothing yet, or copies an undo took away) is the open task alone.
 */
function selectionBeside(workspace: Workspace | null, projectId: string | null, selected: string[], taskId: string | null): string[] {
  const tasks = workspace?.projects.find((project) => project.id === projectId)?.tasks
  if (!tasks || taskId === null || !tasks.some((task) => task.id === taskId)) return selected
  if (selected.length > 0) {
    const ids = new Set(tasks.map((task) => task.id))
    if (selected.some((id) => ids.has(id))) return selected
  }
  return [taskId]
}

/** A store update that sets the workspace. */
type WorkspaceChange = Partial<AppStore> & { workspace: Workspace }
type StateChange = WorkspaceChange | ((state: AppStore) => WorkspaceChange)

/** The store; `host` says when its database is lost, which the desktop's host does by a window event. */
export function createAppStore(host: Pick<Platform, 'onStorageLost'> = platform) {
  // Every save goes through it, so the status says "saved" only once the latest edit is stored.
  const saves = createSaveTracker()
  let pendingReady: Promise<void> | null = null

  return create<AppStore>()((set, get) => {
    // A failed save is tried again by itself, with the whole workspace as it is then, until a save succeeds.
    let retryTimer: ReturnType<typeof setTimeout> | undefined
    let retryDelay = firstRetryDelay

    function cancelRetry() {
      clearTimeout(retryTimer)
      retryTimer = undefined
    }

    /** The status as the saves leave it; the failure's text goes with the failure. Once storage is lost, the loss. */
    function statusNow(): Pick<AppState, 'saveStatus'> & Partial<Pick<AppState, 'error'>> {
      if (get().storageLost) return { saveStatus: 'error', error: savingLostText }
      const saveStatus = saves.status()
      return saveStatus === 'error' ? { saveStatus } : { saveStatus, error: '' }
    }

    function saveSucceeded() {
      cancelRetry()
      retryDelay = firstRetryDelay
      set(statusNow())
    }

    /** For the rest of the page's life: no save can succeed, so none is tried by itself, and the status shows it. */
    function loseStorage() {
      cancelRetry()
      if (get().storageLost) return
      // A failed load keeps its own text on the start-up screen; a load that succeeds takes the loss in with its status.
      set(get().workspace ? { storageLost: true, saveStatus: 'error', error: savingLostText } : { storageLost: true })
    }

    function saveFailed(save: number, error: unknown) {
      if (savingLost(error) || get().storageLost) {
        loseStorage()
        return
      }
      set({ saveStatus: saves.status(), error: errorText(error) })
      // A save queued behind this one is the next try.
      if (saves.followed(save) || !get().workspace) return
      cancelRetry()
      retryTimer = setTimeout(() => void saveAgain(false), retryDelay)
      retryDelay = Math.min(retryDelay * 2, longestRetryDelay)
    }

    /** The outcome of the save numbered `save`, given to the status rule; settles as the save does. */
    function settle(save: number, written: Promise<void>): Promise<void> {
      return written.then(
        () => {
          saves.settled(save, true)
          saveSucceeded()
        },
        (error: unknown) => {
          saves.settled(save, false)
          saveFailed(save, error)
          throw error
        },
      )
    }

    /** Saves the current workspace again after a failure. */
    async function saveAgain(announce: boolean) {
      cancelRetry()
      const { workspace, storageLost } = get()
      if (!workspace || storageLost) return
      try {
        await settle(saves.queue(), saveWorkspace(workspace))
      } catch (error) {
        // Otherwise nothing would say why the retry failed again.
        if (announce) get().notify(errorText(error), true)
      }
    }

    /** Applies `update`, which sets the workspace, and starts that workspace's save: one store update for both. */
    function trackSave(update: StateChange, saved?: SavedText) {
      const save = saves.queue()
      let workspace!: Workspace
      set((state) => {
        const changed = typeof update === 'function' ? update(state) : update
        workspace = changed.workspace
        return { ...changed, ...statusNow() }
      })
      // This save is the next try of a failed one.
      cancelRetry()
      settle(save, saveWorkspace(workspace, saved)).catch(() => undefined)
    }

    function projectMutator(mutator: ProjectMutator): WorkspaceMutator {
      return (workspace) => {
        const { projectId } = get()
        const project = workspace.projects.find((candidate) => candidate.id === projectId)
        if (project) mutator(project)
      }
    }

    // Once storage is lost the window holds the only copy of the work, and what storage answers may be another file's.
    function refuseWhileLost() {
      if (get().storageLost) throw workspaceKeptRefusal
    }

    async function load() {
      let workspace: Workspace
      try {
        workspace = await loadWorkspace()
      } catch (error) {
        set({ saveStatus: 'error', error: errorText(error) })
        return
      }
      // Saved back at once: a default workspace is thereby stored, a loaded one in its normalised form.
      const save = saves.queue()
      set({ workspace, ...statusNow() })
      await settle(save, saveWorkspace(workspace)).catch(() => undefined)
    }

    host.onStorageLost(loseStorage)

    return {
      ...initialState(),

      ...createEditActions(set, get),

      change(mutator, record = true) {
        const previous = get().workspace
        if (!previous) return 'refused'
        const next = applyMutator(previous, mutator)
        if (jsonEqual(next, previous)) return 'unchanged'
        let saved: SavedText
        try {
          // Only what the edit replaced is checked; zod words the refusal.
          loadedSchema().checkWorkspace(next, previous)
          // Refused here rather than by every later save: what the host would not store.
          saved = savedText(next)
          assertStorable(next, saved.text, saved.loneSurrogate)
        } catch (error) {
          get().notify(refusedPrefix + errorText(error), true)
          return 'refused'
        }
        const marked = record || !jsonEqual(next.settings, previous.settings)
        trackSave(
          (state) => ({
            needsSave: state.needsSave || marked,
            editRevision: marked ? state.editRevision + 1 : state.editRevision,
            workspace: next,
            ...(record ? { history: [...state.history.slice(-(historyLimit - 1)), previous], future: [] } : {}),
          }),
          saved,
        )
        return 'applied'
      },

      undo() {
        const { history, future, workspace, editRevision } = get()
        if (history.length === 0 || !workspace) return
        const restored = history[history.length - 1]
        trackSave((state) => ({
          workspace: restored,
          selected: selectionBeside(restored, state.projectId, state.selected, state.taskId),
          needsSave: true,
          editRevision: editRevision + 1,
          history: history.slice(0, -1),
          future: [workspace, ...future].slice(0, historyLimit),
        }))
      },

      redo() {
        const { history, future, workspace, editRevision } = get()
        if (future.length === 0 || !workspace) return
        const restored = future[0]
        trackSave((state) => ({
          workspace: restored,
          selected: selectionBeside(restored, state.projectId, state.selected, state.taskId),
          needsSave: true,
          editRevision: editRevision + 1,
          history: [...history, workspace],
          future: future.slice(1),
        }))
      },

      notify(message, failed = false) {
        set({ toast: message, toastFailed: failed })
        setTimeout(
          () => {
            if (get().toast === message) set({ toast: '' })
          },
          message.includes(savingLostText) ? lostToastDuration : toastDuration,
        )
      },

      ready() {
        // React's strict mode mounts twice: a second call joins the load in flight, and a loaded workspace is kept.
        if (pendingReady) return pendingReady
        if (get().workspace) return Promise.resolve()
        pendingReady = load().finally(() => {
          pendingReady = null
        })
        return pendingReady
      },

      async reloadWorkspace(minimumMs = 0) {
        const { editRevision, workspace } = get()
        try {
          await waitForSaves()
          refuseWhileLost()
        } catch (error) {
          await pause(minimumMs)
          throw error
        }
        const [loaded] = await Promise.allSettled([loadWorkspace(), pause(minimumMs)])
        refuseWhileLost()
        if (loaded.status === 'rejected') throw loaded.reason
        const now = get()
        // A change without a history entry (an opening's stamp, a board's viewport) moves the workspace, not the revision.
        if (now.editRevision === editRevision && now.workspace === workspace) set({ workspace: loaded.value })
      },

      async replaceWorkspace(workspace) {
        await waitForSaves()
        refuseWhileLost()
        trackSave((state) => ({
          needsSave: true,
          editRevision: state.editRevision + 1,
          workspace,
          projectId: null,
          taskId: null,
          history: [],
          future: [],
          selected: [],
        }))
        await waitForSaves()
      },

      async checkpoint() {
        const { editRevision, workspace } = get()
        if (!workspace) return
        await settle(saves.queue(), saveWorkspace(workspace))
        await waitForSaves()
        if (get().needsSave) {
          await createBackup()
          if (get().editRevision === editRevision) set({ needsSave: false })
        }
      },

      retrySave() {
        return saveAgain(true)
      },

      currentProject() {
        const { workspace, projectId } = get()
        return workspace?.projects.find((project) => project.id === projectId)
      },

      editProject(mutator) {
        return get().change(projectMutator(mutator))
      },

      openProject(id) {
        set({
          projectId: id,
          view: 'board',
          selected: [],
          taskId: null,
          filter: { ...emptyFilter },
          query: '',
          history: [],
          future: [],
        })
        const stamp = now()
        get().change((workspace) => markOpened(workspace, id, stamp), false)
      },

      closeProject() {
        set({ projectId: null, taskId: null })
      },

      setView(view) {
        set({ view, taskId: null, selected: [] })
      },

      select(ids) {
        set({ selected: ids })
      },

      openTask(id) {
        // A task opened outside the selection takes its place, as a click on its card does.
        set(({ workspace, projectId, selected }) => ({
          taskId: id,
          selected: id === null || selected.includes(id) ? selected : selectionBeside(workspace, projectId, [], id),
        }))
      },

      addTask(phaseId, start, y) {
        const project = get().currentProject()
        if (!project) return
        if (project.phases.length === 0) {
          get().notify(noPhaseMessage)
          return
        }
        const target = phaseId ?? project.phases[0].id
        if (project.phases.find((phase) => phase.id === target)?.locked) {
          get().notify(phaseLockedMessage)
          return
        }
        const task = createTask(project, target, start, y)
        get().editProject((draft) => placeNewTask(draft, task))
        set({ taskId: task.id, selected: [task.id], filter: { ...emptyFilter }, query: '' })
      },

      editTask(id, patch) {
        const stamp = now()
        get().editProject((project) => {
          const task = project.tasks.find((candidate) => candidate.id === id)
          if (task) patchTask(project, task, patch, stamp)
        })
      },

      toggleTask(id) {
        const task = get().currentProject()?.tasks.find((candidate) => candidate.id === id)
        if (!task) return
        get().editTask(id, { status: task.status === 'completed' ? 'todo' : 'completed' })
      },

      deleteTasks() {
        const { selected } = get()
        if (selected.length === 0) return
        const ids = new Set(selected)
        let removed = 0
        const result = get().editProject((project) => {
          removed = removeTasks(project, ids)
        })
        set({ selected: [], taskId: null })
        if (result === 'applied' && removed > 0) get().notify(deletedMessage)
      },

      duplicateTasks() {
        const project = get().currentProject()
        if (!project) return
        const { copies, skipped } = copyTasks(project, new Set(get().selected))
        if (copies.length > 0) {
          get().editProject((draft) => {
            draft.tasks.push(...copies)
          })
          set({ selected: copies.map((copy) => copy.id) })
        }
        if (skipped > 0) get().notify(phaseLockedMessage)
      },

      connect(source, target) {
        const project = get().currentProject()
        if (!project) return
        const candidate: Dependency = { id: newId(), source, target, type: 'depends' }
        const refusal = connectRefusal(project, candidate)
        if (refusal === 'cycle') get().notify(cycleMessage)
        if (refusal !== null) return
        get().editProject((draft) => {
          draft.dependencies.push(candidate)
        })
      },

      reconnect(dependencyId, source, target) {
        const project = get().currentProject()
        const moved = project && movedDependency(project, dependencyId, source, target)
        if (!project || !moved) return
        if (reconnectRefused(project, moved)) {
          get().notify(reconnectRefusedMessage)
          return
        }
        get().editProject((draft) => replaceDependency(draft, moved))
      },
    }
  })
}

/** The application's one store: a hook for components, with `getState` for everything else; writes go through its actions. */
export const appStore = createAppStore()
