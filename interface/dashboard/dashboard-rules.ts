import { compareText } from '../model/collation'
import { taskColor } from '../model/colors'
import type { DateString } from '../model/dates'
import type { ProjectTemplate } from '../model/factories'
import type { ColorKey, Folder, Milestone, Project, Task } from '../model/schema'

export type DashboardTab = 'recent' | 'favorites' | 'archived' | 'templates'

export const dashboardTabs: readonly { value: DashboardTab; label: string }[] = [
  { value: 'recent', label: 'Seneste projekter' },
  { value: 'favorites', label: 'Favoritter' },
  { value: 'archived', label: 'Arkiverede' },
  { value: 'templates', label: 'Skabeloner' },
]

export const dashboardFlipWords: readonly string[] = ['projekt', 'kapitel', 'skridt', 'gennembrud']

export const templateCards: readonly { template: ProjectTemplate; title: string; text: string }[] = [
  { template: 'empty', title: 'Et tomt lærred', text: 'Byg din helt egen proces.' },
  { template: 'school', title: 'Skoleprojekt', text: 'Fra research til aflevering.' },
  { template: 'construction', title: 'Byggeprojekt', text: 'Grundlag, beregninger og dokumentation.' },
  { template: 'software', title: 'Softwareudvikling', text: 'Discovery, design og lancering.' },
  { template: 'personal', title: 'Personligt projekt', text: 'Giv dine idéer retning.' },
]

/** Null shows every project; the empty text only those outside every existing folder. */
export type FolderFilter = string | null


/** The projects a tab shows, most recently opened first; equal stamps keep their stored order. */
export function visibleProjects(
  projects: readonly Project[],
  folders: readonly Folder[],
  tab: DashboardTab,
  search: string,
  folderFilter: FolderFilter,
): Project[] {
  const needle = search.toLowerCase()
  const folderIds = folderFilter === '' ? new Set(folders.map((folder) => folder.id)) : null
  const kept = projects.filter((project) => {
    if (project.archived !== (tab === 'archived')) return false
    if (tab === 'favorites' && !project.favorite) return false
    if (needle && !project.name.toLowerCase().includes(needle)) return false
    if (folderIds && project.folderId && folderIds.has(project.folderId)) return false
    return true
  })
  // Array sort is stable, which keeps a duplicate right after its source.
  return kept.sort((a, b) => compareText(b.lastOpened, a.lastOpened))
}

/** The earliest milestone dated today or later; the first stored wins among equal dates. */
export function nextMilestone(milestones: readonly Milestone[], today: DateString): Milestone | undefined {
  let next: Milestone | undefined
  for (const milestone of milestones) {
    if (milestone.date < today) continue
    if (!next || milestone.date < next.date) next = milestone
  }
  return next
}

export interface PreviewBar {
  id: string
  colorKey: ColorKey
  /** The light form of the task's colour, whatever the theme. */
  color: string
  /** Per cent of the lane. */
  left: number
  width: number
}

export interface PreviewLane {
  id: string
  color: string
  bars: PreviewBar[]
}

export const previewLaneCount = 4
export const previewBarsPerLane = 3

/** The card's small drawing of the board: the first four phases with the first three tasks of each. */
export function previewLanes(project: Project): PreviewLane[] {
  const phases = project.phases.slice(0, previewLaneCount)
  const bars = new Map<string, Task[]>(phases.map((phase) => [phase.id, []]))
  for (const task of project.tasks) {
    const lane = bars.get(task.phaseId)
    if (lane && lane.length < previewBarsPerLane) lane.push(task)
  }
  return phases.map((phase, i) => ({
    id: phase.id,
    color: phase.color,
    bars: bars.get(phase.id)!.map((task, j) => ({
      id: task.id,
      colorKey: task.color,
      color: taskColor(project, task, 'light'),
      left: 22 + 25 * j + 8 * (i % 2),
      width: 18 + 6 * (j % 2),
    })),
  }))
}
