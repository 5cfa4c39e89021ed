import { createPhase, createProject, createTask } from '../model/factories'
import type { Dependency, Milestone, Project, Task } from '../model/schema'

/** A small project for the views' rule tests: phases "A" and "B", tasks built from short specs with fixed ids. */
export function viewProject(tasks: Array<Partial<Task> & { id: string }> = [], start = '2026-03-01', end = '2026-03-31'): Project {
  const project = createProject('Visninger', start, end)
  const a = { ...createPhase('A'), id: 'ph-a' }
  const b = { ...createPhase('B'), id: 'ph-b' }
  project.phases = [a, b]
  project.tasks = tasks.map((spec) => ({ ...createTask(project, a.id, start), ...spec }))
  return project
}

export function dependency(source: string, target: string, type: Dependency['type'] = 'depends'): Dependency {
  return { id: `${source}>${target}`, source, target, type }
}

export function milestone(id: string, date: string, name = id): Milestone {
  return { id, name, date, color: '#c1428f', description: '', icon: 'diamond', type: null, locked: false }
}
