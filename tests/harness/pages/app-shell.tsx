import type { ReactNode } from 'react'
import { TaskCard, type TaskCardProps } from '../../../interface/board/TaskCard'
import { App } from '../../../interface/shell/App'
import { appStore } from '../../../interface/state/store'
import { basicProject, fixtureWorkspace, storeSeed } from './board-fixtures'

/*
 * The whole application shell on the basic board fixture, stored in local storage as in a browser.
 * `window.appHarness` exposes the store and counts every render of a task card by task id.
 */
export interface AppHarness {
  store: typeof appStore
  cardRenders: Record<string, number>
}

declare global {
  interface Window {
    appHarness: AppHarness
  }
}

const harness: AppHarness = { store: appStore, cardRenders: {} }
window.appHarness = harness

// The memoised card's inner component, wrapped before the first render so each of its renders is counted.
const card = TaskCard as unknown as { type: (props: TaskCardProps) => ReactNode }
const draw = card.type
card.type = (props) => {
  harness.cardRenders[props.id] = (harness.cardRenders[props.id] ?? 0) + 1
  return draw(props)
}

storeSeed(() => fixtureWorkspace(basicProject()), new URLSearchParams(location.search))

export default function AppShellPage() {
  return <App />
}
