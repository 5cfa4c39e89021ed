import type { Project } from '../model/schema'
import { ProcessBoard } from './board-part'
import { deferred } from './deferred'
import { ViewIcon } from './view-table'

// Everything past the start-up screen loads on demand, so the first script holds only what the start-up needs.
export const MotionConfig = deferred('MotionConfig', () => import('motion/react').then((m) => m.MotionConfig))
export const TooltipProvider = deferred('TooltipProvider', () => import('../kit/tooltip').then((m) => m.TooltipProvider))
export const AppContextMenu = deferred('AppContextMenu', () => import('./AppContextMenu').then((m) => m.AppContextMenu))
export const CloseConfirm = deferred('CloseConfirm', () => import('./CloseConfirm').then((m) => m.CloseConfirm))
export const Toast = deferred('Toast', () => import('./Toast').then((m) => m.Toast))
export const ShellDialogs = deferred('ShellDialogs', () => import('./ShellDialogs').then((m) => m.ShellDialogs))
export const ViewArea = deferred('ViewArea', () => import('./views').then((m) => m.ViewArea))
export const Sidebar = deferred('Sidebar', () => import('./Sidebar').then((m) => m.AppSidebar))
export const TopBar = deferred('TopBar', () => import('./TopBar').then((m) => m.TopBar))
export const ProjectHeader = deferred('ProjectHeader', () => import('./ProjectHeader').then((m) => m.ProjectHeader))
export const ViewToolbar = deferred('ViewToolbar', () => import('./ViewToolbar').then((m) => m.ViewToolbar))
export const ExitFocus = deferred('ExitFocus', () => import('./ExitFocus').then((m) => m.ExitFocus))
export const TaskPanel = deferred('TaskPanel', () => import('../views/TaskPanel').then((m) => m.TaskPanel))
export const Dashboard = deferred('Dashboard', () => import('../dashboard/Dashboard').then((m) => m.Dashboard))
export const IntroScreen = deferred('IntroScreen', () => import('../intro/IntroScreen').then((m) => m.IntroScreen))

/** Writes a project file; the writer's code arrives with the first use. */
export const exportProjectFile = (project: Project) => import('../exchange/data-export').then((m) => m.exportProjectFile(project))

const ahead = [
  MotionConfig, TooltipProvider, AppContextMenu, Toast, CloseConfirm, ShellDialogs, ViewArea, ProcessBoard,
  ViewIcon, IntroScreen, Dashboard, Sidebar, TopBar, ProjectHeader, ViewToolbar, ExitFocus, TaskPanel,
]

/** Fetches the code of the shell, the intro, the views and the board, so the screens after start-up never wait for it. */
export function fetchAhead(): Promise<void> {
  return Promise.all(ahead.map((part) => part.load())).then(() => undefined)
}
