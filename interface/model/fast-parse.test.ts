import { describe, expect, it } from 'vitest'
import { createDefaultSettings, createSampleProject } from './factories'
import { parsePaths, type Project, type Workspace } from './schema'

// The fast parse writes each record's keys out by hand; a key it forgets or misplaces changes the saved text.
describe('the fast parse', () => {
  const project = createSampleProject()
  project.tasks[0].checklist = [{ id: 'c1', title: 'Tjek', done: false }]
  const input: Workspace = { schemaVersion: 1, projects: [project], folders: [], settings: createDefaultSettings() }
  const fast = parsePaths.fast('workspace', structuredClone(input)) as Workspace
  const zod = parsePaths.zod('workspace', structuredClone(input)) as Workspace
  const first = (workspace: Workspace): Project => workspace.projects[0]

  it.each<[string, (project: Project) => object]>([
    ['a task', (p) => p.tasks[0]],
    ['a checklist item', (p) => p.tasks[0].checklist[0]],
    ['a dependency', (p) => p.dependencies[0]],
  ])('builds %s with the schema’s keys in the schema’s order', (_name, record) => {
    expect(fast).not.toBeNull()
    expect(Object.keys(record(first(fast)))).toEqual(Object.keys(record(first(zod))))
  })
})
