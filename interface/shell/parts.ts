import type { ReactNode } from 'react'
import type { ViewTabsProps } from '../kit/view-tabs'
import type { Project } from '../model/schema'
import { ProcessBoard } from './board-part'
import { deferred } from './deferred'
import { ViewIcon } from './view-table'

// Everything past the start-up screen loads on demand, so the first script holds only what the start-up needs.
export const MotionConfig = deferred('MotionConfig', () => import('motion/react').then((m) => m.MotionConfig))
export const TooltipProvider = deferred('TooltipProvider', () => import('../kit/tooltip').then((m) => m.TooltipProvider))
const AnyViewTabs = deferred('ViewTabs', () => import('../kit/view-tabs').then((m) => m.ViewTabs as (props: ViewTabsProps) => ReactNode))
export const ViewTabs = AnyViewTabs as <Id extends string>(props: ViewTabsProps<Id>) => ReactNode
export const AppContextMenu = deferred('AppContextMenu', () => import('./AppContextMenu').then((m) => m.AppContextMenu))
export const CloseConfirm = deferred('CloseConfirm', () => import('./CloseConfirm').then((m) => m.CloseConfirm))
export const Toast = deferred('Toast', () => import('./Toast').then((m) => m.Toast))
export const ShellDialogs = deferred('ShellDialogs', () => import('./ShellDialogs').then((m) => m.ShellDialogs))
export const ViewArea = deferred('ViewArea', () => import('./views').then((m) => m.ViewArea))
export const TaskPanel = deferred('TaskPanel', () => import('../views/TaskPanel').then((m) => m.TaskPanel))
export const Dashboard = deferred('Dashboard', () => import('../dashboard/Dashboard').then((m) => m.Dashboard))

/** Writes a project file; the writer's code arrives with the first use. */
export const exportProjectFile = (project: Project) => import('../exchange/data-export').then((m) => m.exportProjectFile(project))
// The screens not built yet, all in one module; each stands where its real component will load from.
const placeholders = () => import('./placeholders')
export const IntroScreen = deferred('IntroScreen', () => placeholders().then((m) => m.IntroPlaceholder))
export const Sidebar = deferred('Sidebar', () => placeholders().then((m) => m.SidebarPlaceholder))
export const TopBar = deferred('TopBar', () => placeholders().then((m) => m.TopBarPlaceholder))
export const ProjectHeader = deferred('ProjectHeader', () => placeholders().then((m) => m.ProjectHeaderPlaceholder))
export const ExitFocus = deferred('ExitFocus', () => placeholders().then((m) => m.ExitFocusPlaceholder))

const ahead = [
  MotionConfig, TooltipProvider, AnyViewTabs, AppContextMenu, Toast, CloseConfirm, ShellDialogs, ViewArea, ProcessBoard,
  ViewIcon, IntroScreen, Dashboard, Sidebar, TopBar, ProjectHeader, ExitFocus, TaskPanel,
]

/** Fetches the code of the shell, the intro, the views and the board, so the screens after start-up never wait for it. */
export function fetchAhead(): Promise<void> {
  return Promise.all(ahead.map((part) => part.load())).then(() => undefined)
}
