import { hasDependencyCycle } from '../dependency-cycle'
import type { Dependency, DependencyType, Project } from '../schema'

export function removeDependency(project: Project, dependencyId: string): void {
  project.dependencies = project.dependencies.filter((dependency) => dependency.id !== dependencyId)
}

export function setDependencyType(project: Project, dependencyId: string, type: DependencyType): void {
  const dependency = project.dependencies.find((candidate) => candidate.id === dependencyId)
  if (dependency) dependency.type = type
}

const links = (dependencies: readonly Dependency[], source: string, target: string) =>
  dependencies.some((dependency) => dependency.source === source && dependency.target === target)

/** Why a new link from source to target may not be made: it exists, it points at itself, or it closes a circle. */
export function connectRefusal(project: Project, candidate: Dependency): 'duplicate' | 'cycle' | null {
  if (candidate.source === candidate.target || links(project.dependencies, candidate.source, candidate.target)) return 'duplicate'
  return hasDependencyCycle([...project.dependencies, candidate]) ? 'cycle' : null
}

/** The link moved to new ends, or null when either end is no task of the project or the link is gone. */
export function movedDependency(project: Project, dependencyId: string, source: string, target: string): Dependency | null {
  const dependency = project.dependencies.find((candidate) => candidate.id === dependencyId)
  const taskIds = new Set(project.tasks.map((task) => task.id))
  if (!dependency || !taskIds.has(source) || !taskIds.has(target)) return null
  return { ...dependency, source, target }
}

/** Whether the moved link would point at itself, repeat another link, or close a circle. */
export function reconnectRefused(project: Project, moved: Dependency): boolean {
  const others = project.dependencies.filter((dependency) => dependency.id !== moved.id)
  return moved.source === moved.target || links(others, moved.source, moved.target) || hasDependencyCycle([...others, moved])
}

/** Puts the moved link in its place. */
export function replaceDependency(project: Project, moved: Dependency): void {
  const at = project.dependencies.findIndex((dependency) => dependency.id === moved.id)
  if (at >= 0) project.dependencies[at] = moved
}
