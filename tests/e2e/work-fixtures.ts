/** A small project for the work board and the filter menu: one task in every state those views show. */
import type { Page } from 'playwright-core'
import { addDays } from '../../interface/model/dates'
import { createPhase, createProject, createTask } from '../../interface/model/factories'
import type { Project, Settings, Task, Workspace } from '../../interface/model/schema'
import { openApp } from './support/browser'
import { storeWorkspace, workspaceFixture } from './app-fixtures'

export function workProject(): Project {
  const project = createProject('Arbejdsprojekt', '2026-03-02', '2026-04-30')
  const design = { ...createPhase('Design'), id: 'ph-design', color: '#8fb3d9' }
  const build = { ...createPhase('Byg'), id: 'ph-build', color: '#d9a88f' }
  project.phases = [design, build]
  const task = (id: string, title: string, patch: Partial<Task>): Task => ({
    ...createTask(project, design.id, '2026-03-10'),
    id,
    title,
    ...patch,
  })
  project.tasks = [
    task('t-sketch', 'Skitse', { priority: 'high', tags: ['design', 'tidligt'], description: 'første udkast' }),
    task('t-buy', 'Indkøb', { phaseId: build.id, start: '2026-03-12', deadline: '2026-03-14', tags: ['', 'byg'] }),
    task('t-survey', 'Opmåling', { status: 'blocked', start: '2026-03-11', deadline: '2026-03-11' }),
    task('t-mount', 'Montage', { phaseId: build.id, status: 'progress', start: '2026-03-16', deadline: '2026-03-20' }),
    task('t-wait', 'Venter', { phaseId: build.id, start: '2026-03-21', deadline: '2026-03-21' }),
    task('t-done', 'Aflevering', { status: 'completed', completedAt: '2026-03-05T10:00:00.000Z', start: '2026-03-04', deadline: '2026-03-04' }),
  ]
  // "Venter" waits for "Montage", which is not finished: blocked without the status saying so.
  project.dependencies = [{ id: 'd-1', source: 't-mount', target: 't-wait', type: 'depends' }]
  project.board.hideCompleted = true
  return project
}

/**
 * `count` tasks a day apart: the even ones planned, the odd ones of the first half completed and of the second half in
 * progress, so a planned card's sorted place in "I gang" lies far above where it stands.
 */
export function longWorkProject(count: number): Project {
  const project = createProject('Langt arbejdsflow', '2026-01-01', addDays('2026-01-01', count))
  const phase = { ...createPhase('Udførelse'), id: 'ph-long', color: '#8fb3d9' }
  project.phases = [phase]
  project.tasks = Array.from({ length: count }, (_, i): Task => {
    const start = addDays(project.start, i)
    const status = i % 2 === 0 ? 'todo' : i < count / 2 ? 'completed' : 'progress'
    const completedAt = status === 'completed' ? `${start}T12:00:00.000Z` : null
    return { ...createTask(project, phase.id, start), id: `t-${i}`, title: `Opgave ${i}`, deadline: start, status, completedAt }
  })
  return project
}

export function workWorkspace(settings: Partial<Settings> = {}, project: Project = workProject()): Workspace {
  const workspace = workspaceFixture({ onboarded: true, animations: false, ...settings })
  return { ...workspace, projects: [project] }
}

/** Opens the project of `workspace` from the dashboard and switches to the named view tab. */
export async function openProjectView(page: Page, workspace: Workspace, tab: string): Promise<void> {
  await storeWorkspace(page, workspace)
  await openApp(page)
  await page.click(`.project-open:has-text("${workspace.projects[0].name}")`)
  await page.click(`[role=tab]:has-text("${tab}")`)
}
