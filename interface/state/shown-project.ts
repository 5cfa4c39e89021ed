import type { Project } from '../model/schema'
import { sameWhereShown } from '../model/shown-fields'
import type { AppState } from './store'

/**
 * A selector of the open project as the views and the shell draw it: the object they already have while the edits
 * since changed only what the task panel alone shows, so typing there re-renders nothing behind the panel. Whoever
 * reads those fields (the panel, exports, the filter menu's tag list) selects the current project instead.
 */
export function createShownProject(): (state: AppState) => Project | undefined {
  let shown: Project | undefined
  return (state) => {
    const project = state.workspace?.projects.find((candidate) => candidate.id === state.projectId)
    const tagsShown = state.view === 'list' || state.filter.tag !== ''
    if (!shown || !project || shown.id !== project.id || !sameWhereShown(shown, project, state.query, tagsShown)) shown = project
    return shown
  }
}

/** The one shared instance, so every part behind the panel holds the same object. */
export const shownProject = createShownProject()
