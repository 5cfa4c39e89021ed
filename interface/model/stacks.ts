import { compareText } from './collation'
import { boardGrid } from './geometry'
import { minCardY } from './limits'
import { overlaps, type Rect } from './rect'
import type { Project, Task } from './schema'

export interface CardLayout {
  y: number
  height: number
  compact: boolean
  group: string
  count: number
  xOffset: number
  groupSize: number
}

export const compactCardHeight = 48
export const compactCardStep = 42
export const cardMargin = 12


export function stackGroupKey(task: Pick<Task, 'id' | 'phaseId' | 'start' | 'stackDetached'>): string {
  return task.stackDetached ? `task:${task.id}` : `${task.phaseId}:${task.start}`
}

/** Where a card stands in its stack: its stack order, else its y. */
export function stackSortKey(task: Pick<Task, 'stackOrder' | 'y'>): number {
  return task.stackOrder ?? task.y
}

function compareStackOrder(a: Task, b: Task): number {
  const ka = stackSortKey(a)
  const kb = stackSortKey(b)
  if (ka !== kb) return ka < kb ? -1 : 1
  return compareText(a.id, b.id)
}


export function stackLayout(project: Project, expandedGroups: ReadonlySet<string> = new Set()): Map<string, CardLayout> {
  const layouts = new Map<string, CardLayout>()
  for (const task of project.tasks) {
    layouts.set(task.id, {
      y: task.y,
      height: task.height,
      compact: false,
      group: stackGroupKey(task),
      count: 0,
      xOffset: 0,
      groupSize: 1,
    })
  }
  if (!project.board.stackCards) return layouts

  const hideCompleted = project.board.hideCompleted
  const groups = new Map<string, Task[]>()
  for (const task of project.tasks) {
    if (hideCompleted && task.status === 'completed') continue
    const key = stackGroupKey(task)
    const members = groups.get(key)
    if (members) members.push(task)
    else groups.set(key, [task])
  }

  for (const [key, members] of groups) {
    if (members.length < 2) continue
    const ordered = [...members].sort(compareStackOrder)
    const collapsed = !expandedGroups.has(key)
    const n = ordered.length
    let top = Math.min(...ordered.map((task) => task.y))
    ordered.forEach((task, p) => {
      const compact = collapsed && p < n - 1
      const height = compact ? compactCardHeight : task.height
      layouts.set(task.id, {
        y: top,
        height,
        compact,
        group: key,
        count: p === n - 1 ? n : 0,
        xOffset: 0,
        groupSize: n,
      })
      top += compact ? compactCardStep : task.height + cardMargin
    })
  }

  const grid = boardGrid(project)
  const entries = [...groups.values()].map((members) => ({
    members,
    storedTop: Math.min(...members.map((task) => task.y)),
    start: members[0].start,
  }))
  entries.sort((a, b) => (a.storedTop !== b.storedTop ? (a.storedTop < b.storedTop ? -1 : 1) : compareText(a.start, b.start)))

  const placedByPhase = new Map<string, Rect[]>()
  for (const { members } of entries) {
    const cards = members.map((task) => layouts.get(task.id)!)
    const top = Math.min(...cards.map((card) => card.y))
    const bottom = Math.max(...cards.map((card) => card.y + card.height))
    const rect: Rect = {
      x: grid.dateToX(members[0].start) + Math.min(...cards.map((card) => card.xOffset)),
      y: top,
      width: Math.max(...members.map((task) => grid.cardWidth(task))),
      height: bottom - top,
    }
    const phaseId = members[0].phaseId
    let placed = placedByPhase.get(phaseId)
    if (!placed) placedByPhase.set(phaseId, (placed = []))
    // Only rectangles that meet this one horizontally can ever block it; their placement order is kept.
    const blockers = placed.filter((other) => rect.x < other.x + other.width + cardMargin && rect.x + rect.width + cardMargin > other.x)
    // Strict on every side, so cards on adjacent days (edges exactly one margin apart) never meet.
    for (let i = 0; i < blockers.length; ) {
      if (overlaps(rect, blockers[i], cardMargin)) {
        rect.y = blockers[i].y + blockers[i].height + cardMargin
        i = 0
      } else {
        i++
      }
    }
    const shift = rect.y - top
    if (shift !== 0) for (const card of cards) card.y += shift
    placed.push(rect)
  }
  return layouts
}

export function resolveCardCollisions(project: Project, movedIds: Iterable<string>): void {
  const moved = new Set(movedIds)
  const byPhase = new Map<string, Task[]>()
  const touched = new Set<string>()
  for (const task of project.tasks) {
    const members = byPhase.get(task.phaseId)
    if (members) members.push(task)
    else byPhase.set(task.phaseId, [task])
    if (moved.has(task.id)) touched.add(task.phaseId)
  }
  if (touched.size === 0) return

  const grid = boardGrid(project)
  const rank = (task: Task) => (task.locked ? 0 : moved.has(task.id) ? 1 : 2)
  for (const phase of project.phases) {
    if (phase.locked || !touched.has(phase.id)) continue
    const ordered = [...(byPhase.get(phase.id) ?? [])].sort((a, b) => rank(a) - rank(b) || (a.y === b.y ? 0 : a.y < b.y ? -1 : 1))
    const placed: Rect[] = []
    for (const task of ordered) {
      const rect: Rect = { x: grid.dateToX(task.start), y: task.y, width: grid.cardWidth(task), height: task.height }
      if (!task.locked) {
        for (let i = 0; i < placed.length; ) {
          if (overlaps(rect, placed[i], cardMargin)) {
            rect.y = placed[i].y + placed[i].height + cardMargin
            i = 0
          } else {
            i++
          }
        }
        task.y = rect.y
      }
      placed.push(rect)
    }
  }
}

/** Pushes overlapping cards down after the given cards were added, moved or resized, unless the project stacks cards. */
export function settleCards(project: Project, ids: Iterable<string>): void {
  if (!project.board.stackCards) resolveCardCollisions(project, ids)
}

/** The cards of the task's stack in stack order: the attached cards of its phase and start, completed ones included. */
export function stackMembers(project: Pick<Project, 'tasks'>, task: Pick<Task, 'phaseId' | 'start'>): Task[] {
  return project.tasks
    .filter((other) => !other.stackDetached && other.phaseId === task.phaseId && other.start === task.start)
    .sort(compareStackOrder)
}

export function reorderStack(project: Project, taskId: string, beforeId?: string | null): void {
  const task = project.tasks.find((candidate) => candidate.id === taskId)
  if (!task) return
  const stack = stackMembers(project, task)
  if (beforeId === taskId) return
  const rest = stack.filter((member) => member !== task)
  let at = rest.length
  if (beforeId) {
    at = rest.findIndex((member) => member.id === beforeId)
    if (at < 0) return
  }
  rest.splice(at, 0, task)
  rest.forEach((member, index) => {
    member.stackOrder = index
  })
}

export function detachFromStack(project: Project, taskId: string): void {
  const task = project.tasks.find((candidate) => candidate.id === taskId)
  if (!task || task.locked) return
  const layout = stackLayout(project)
  const key = layout.get(task.id)?.group ?? stackGroupKey(task)
  let y = minCardY
  for (const other of project.tasks) {
    if (other === task) continue
    const card = layout.get(other.id)
    if (card && card.group === key) y = Math.max(y, card.y + card.height + cardMargin)
  }
  task.stackDetached = true
  task.stackOrder = null
  task.y = y
}
