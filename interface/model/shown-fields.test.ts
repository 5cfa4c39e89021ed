import { describe, expect, it } from 'vitest'
import { createProject, createTask } from './factories'
import { produce } from 'immer'
import type { Project } from './schema'
import { sameWhereShown } from './shown-fields'

function project(): Project {
  const built = createProject('Projekt', '2025-03-03', '2025-03-30')
  built.phases = [{ id: 'ph1', name: 'Fase', description: '', color: '#8a6fd1', height: 254, collapsed: false, locked: false, start: null, end: null }]
  built.tasks = [createTask(built, 'ph1', '2025-03-04', 28), createTask(built, 'ph1', '2025-03-10', 28)]
  return built
}

describe('sameWhereShown', () => {
  const base = project()
  // Each edit as the store makes it: a copy-on-write draft of the project.
  const tags = (draft: Project) => void (draft.tasks[0].tags = ['kunde'])
  const cases: [string, (draft: Project) => void, string, boolean, boolean?][] = [
    ['notes', (draft) => void (draft.tasks[1].notes = 'noter'), '', true],
    ['links', (draft) => void draft.tasks[0].links.push('https://example.org'), '', true],
    ['description, no search text', (draft) => void (draft.tasks[0].description = 'tekst'), '', true],
    ['description while a search text is set', (draft) => void (draft.tasks[0].description = 'tekst'), 'tek', false],
    ['title', (draft) => void (draft.tasks[0].title = 'Ny titel'), '', false],
    ['tags, where nothing shows them', tags, '', true, false],
    ['tags, where the task list or a tag filter shows them', tags, '', false, true],
    ['tags while a search text is set', tags, 'ku', false, false],
    ['checklist', (draft) => void draft.tasks[0].checklist.push({ id: 'c1', title: 'Punkt', done: false }), '', false],
    ['notes and the deadline in one edit', (draft) => void Object.assign(draft.tasks[0], { notes: 'x', deadline: '2025-03-20' }), '', false],
    ['a task added', (draft) => void draft.tasks.push(createTask(draft, 'ph1', '2025-03-12', 28)), '', false],
    ['a task removed', (draft) => void draft.tasks.pop(), '', false],
    ['the project name', (draft) => void (draft.name = 'Andet'), '', false],
    ['the board settings', (draft) => void (draft.board.hideCompleted = true), '', false],
  ]
  it.each(cases)('an edit of %s keeps the drawn project: %s', (_what, edit, query, same, tagsShown = true) => {
    expect(sameWhereShown(base, produce(base, edit), query, tagsShown)).toBe(same)
  })

  it('a field that a task gains or loses counts as shown', () => {
    const gained = produce(base, (draft) => void ((draft.tasks[0] as unknown as Record<string, unknown>).extra = 1))
    expect(sameWhereShown(base, gained, '')).toBe(false)
    expect(sameWhereShown(gained, base, '')).toBe(false)
  })
})
