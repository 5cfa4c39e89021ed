import type { ProjectTemplate } from '../model/factories'
import type { Project } from '../model/schema'

export type ProjectDialogRequest = { template: ProjectTemplate } | { project: Project }
export type PhaseDialogRequest = { id?: string }

/** The root's own state: flags and requests that open the dialogs and modes; never persisted. */
export interface ShellState {
  focusMode: boolean
  presentationMode: boolean
  chainMode: boolean
  paletteOpen: boolean
  settingsOpen: boolean
  backupsOpen: boolean
  shortcutsOpen: boolean
  projectDialog: ProjectDialogRequest | null
  phaseDialog: PhaseDialogRequest | null
  milestonesOpen: boolean
  exportOpen: boolean
  importOpen: boolean
  importArrival: boolean
  projectToDelete: Project | null
  startupDone: boolean
  closeConfirmOpen: boolean
  introEntered: boolean
  saveBusy: boolean
}

export const initialShellState: ShellState = {
  focusMode: false,
  presentationMode: false,
  chainMode: false,
  paletteOpen: false,
  settingsOpen: false,
  backupsOpen: false,
  shortcutsOpen: false,
  projectDialog: null,
  phaseDialog: null,
  milestonesOpen: false,
  exportOpen: false,
  importOpen: false,
  importArrival: false,
  projectToDelete: null,
  startupDone: false,
  closeConfirmOpen: false,
  introEntered: false,
  saveBusy: false,
}

export type UpdateShell = (patch: Partial<ShellState>) => void
