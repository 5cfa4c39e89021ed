import { beforeEach, describe, expect, test, vi } from 'vitest'
import type { NodeChange } from '@xyflow/react'
import { dropBoard } from '../model/edits/card-fixtures'
import { createDefaultSettings } from '../model/factories'
import { createAppStore } from '../state/store'
import { fakePersistence } from '../state/testing/fake-persistence'
import { installed } from '../state/testing/persistence-stand-in'
import { seedStore } from '../state/testing/seed'
import { keySelection, nextSelection, openClickedCard } from './selection'
import type { BoardNode } from './types'

vi.mock('../state/persistence', () => import('../state/testing/persistence-stand-in'))

describe('keySelection', () => {
  test.each<[name: string, current: string[], adding: boolean, next: string[]]>([
    ['Space selects the card alone', ['a', 'b'], false, ['c']],
    ['Space on a selected card keeps it alone', ['a', 'c'], false, ['c']],
    ['Shift+Space adds the card at the end', ['a'], true, ['a', 'c']],
    ['Shift+Space on a selected card takes it out', ['a', 'c', 'b'], true, ['a', 'b']],
    ['Shift+Space on an empty selection selects the card', [], true, ['c']],
  ])('%s', (_name, current, adding, next) => {
    expect(keySelection(current, 'c', adding)).toEqual(next)
  })
})

describe('the selection and the open task after each kind of click', () => {
  let store: ReturnType<typeof createAppStore>
  const state = () => store.getState()

  beforeEach(() => {
    installed.current = fakePersistence()
    store = createAppStore()
    const project = dropBoard(['a', 'b', 'c', 'd'].map((id) => [id, 'a', '2025-03-03']))
    seedStore(store, { workspace: { schemaVersion: 1, projects: [project], folders: [], settings: createDefaultSettings() }, projectId: project.id })
  })

  /** The canvas's selection changes, as the board takes them in. */
  function canvasSelects(changes: NodeChange<BoardNode>[]) {
    state().select(nextSelection(state().selected, changes))
  }
  const change = (id: string, selected: boolean): NodeChange<BoardNode> => ({ type: 'select', id, selected })

  /** A click on a card: Control is the canvas's key for adding and removing; any other click selects the card alone unless it is selected already. */
  function click(id: string, key?: 'Control' | 'Shift') {
    const { selected } = state()
    if (key === 'Control') canvasSelects([change(id, !selected.includes(id))])
    else if (!selected.includes(id)) canvasSelects([...selected.map((other) => change(other, false)), change(id, true)])
    openClickedCard(state(), id)
  }

  type Row = [name: string, selected: string[], taskId: string | null, gesture: () => void, after: { selected: string[]; taskId: string | null }]
  const rows: Row[] = [
    ['a click selects the card alone and opens it', ['a', 'b'], null, () => click('c'), { selected: ['c'], taskId: 'c' }],
    ['a click on a selected card opens it and keeps the others', ['a', 'b'], 'a', () => click('b'), { selected: ['a', 'b'], taskId: 'b' }],
    ['Ctrl+click adds the card and opens it', ['a', 'b'], 'b', () => click('c', 'Control'), { selected: ['a', 'b', 'c'], taskId: 'c' }],
    ['Ctrl+click on a selected card takes it out and leaves the rest and their panel', ['a', 'b', 'c'], 'c', () => click('b', 'Control'), { selected: ['a', 'c'], taskId: 'c' }],
    ['Ctrl+click that takes out the card whose panel is open closes it', ['a', 'b', 'c'], 'b', () => click('b', 'Control'), { selected: ['a', 'c'], taskId: null }],
    ['Ctrl+click that takes out the only card leaves nothing selected or open', ['b'], 'b', () => click('b', 'Control'), { selected: [], taskId: null }],
    ['Ctrl+click that takes out a card leaves a panel open outside the selection as it is', ['a', 'b'], 'd', () => click('a', 'Control'), { selected: ['b'], taskId: 'd' }],
    ['Shift+click is a plain click: the card alone, opened', ['a', 'b'], 'a', () => click('c', 'Shift'), { selected: ['c'], taskId: 'c' }],
    ['a drawn rectangle selects the cards inside and opens none', ['a'], 'a', () => canvasSelects([change('a', false), change('b', true), change('c', true)]), { selected: ['b', 'c'], taskId: 'a' }],
    ['Enter on a card outside the selection opens it and makes it the selection', ['a', 'b'], 'a', () => state().openTask('c'), { selected: ['c'], taskId: 'c' }],
    ['Enter on a selected card opens it and keeps the selection', ['a', 'b'], null, () => state().openTask('b'), { selected: ['a', 'b'], taskId: 'b' }],
    [
      'undoing a paste with a panel open leaves the open task selected, not the copies that went',
      ['a', 'b'],
      'a',
      () => {
        state().pasteTasks(state().currentProject()!.tasks.slice(0, 2))
        expect(state().selected).not.toContain('a')
        state().undo()
      },
      { selected: ['a'], taskId: 'a' },
    ],
  ]

  test.each(rows)('%s', (_name, selected, taskId, gesture, after) => {
    seedStore(store, { selected, taskId })
    gesture()
    expect({ selected: state().selected, taskId: state().taskId }).toEqual(after)
  })
})
