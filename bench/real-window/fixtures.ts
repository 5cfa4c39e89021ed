// The workspaces of the real-window benchmark, as stored texts: one project of three tasks, 100 projects of 100
// tasks, and the soak's mid-sized workspace. Loaded by real-window.mjs through Vite's module runner.
import { parseWorkspace, type Workspace } from '../../interface/model/schema'
import { basicProject, fixtureWorkspace, manyProject, manyWorkspace } from '../../tests/harness/pages/board-fixtures'

function stored(workspace: Workspace, onboarded = true): string {
  workspace.settings.onboarded = onboarded
  return JSON.stringify(parseWorkspace(workspace))
}

export function workspaceTexts(): Record<'small' | 'large' | 'soak' | 'intro', string> {
  const three = basicProject()
  three.tasks = three.tasks.slice(0, 3)
  three.dependencies = three.dependencies.filter((d) => three.tasks.some((t) => t.id === d.source) && three.tasks.some((t) => t.id === d.target))
  return {
    small: stored(fixtureWorkspace(three)),
    large: stored(manyWorkspace(100, 100)),
    soak: stored(manyWorkspace(20, 60)),
    intro: stored(fixtureWorkspace(basicProject()), false),
  }
}

/** One project of `count` tasks ("Stort projekt"), as the project views' benchmarks open it. */
export function oneProjectText(count: number): string {
  return stored(fixtureWorkspace(manyProject(count)))
}
