import type { ReactNode } from 'react'
import { TaskCard, type TaskCardProps } from '../../../interface/board/TaskCard'
import { App } from '../../../interface/shell/App'
import { CommandPalette } from '../../../interface/shell/CommandPalette'
import { ProjectHeader } from '../../../interface/shell/ProjectHeader'
import { ToolbarTabs } from '../../../interface/shell/ViewToolbar'
import { appStore } from '../../../interface/state/store'
import { TaskPanel } from '../../../interface/views/TaskPanel'
import { basicProject, fixtureWorkspace, storeSeed } from './board-fixtures'

/*
 * The whole application shell on the basic board fixture, stored in local storage as in a browser.
 * `window.appHarness` exposes the store and counts every render of a task card by task id, and of the project
 * header and the view tabs by name, and of the task panel's sheet and the command palette apart.
 */
export interface AppHarness {
  store: typeof appStore
  cardRenders: Record<string, number>
  shellRenders: Record<string, number>
  frameRenders: Record<string, number>
}

declare global {
  interface Window {
    appHarness: AppHarness
  }
}

const harness: AppHarness = { store: appStore, cardRenders: {}, shellRenders: {}, frameRenders: {} }
window.appHarness = harness

// The memoised card's inner component, wrapped before the first render so each of its renders is counted.
const card = TaskCard as unknown as { type: (props: TaskCardProps) => ReactNode }
const draw = card.type
card.type = (props) => {
  harness.cardRenders[props.id] = (harness.cardRenders[props.id] ?? 0) + 1
  return draw(props)
}

// Each render of a memoised part, by name, into one of the harness's records.
function countRenders(record: 'shellRenders' | 'frameRenders', parts: readonly (readonly [string, unknown])[]) {
  for (const [name, part] of parts) {
    const memo = part as { type: (props: never) => ReactNode }
    const render = memo.type
    memo.type = (props) => {
      harness[record][name] = (harness[record][name] ?? 0) + 1
      return render(props)
    }
  }
}

countRenders('shellRenders', [['ProjectHeader', ProjectHeader], ['ToolbarTabs', ToolbarTabs]])
countRenders('frameRenders', [['TaskPanel', TaskPanel], ['CommandPalette', CommandPalette]])

storeSeed(() => fixtureWorkspace(basicProject()), new URLSearchParams(location.search))

export default function AppShellPage() {
  return <App />
}
