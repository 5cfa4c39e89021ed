import { mixHex, phaseTintColor, taskPalettes } from '../model/colors'
import { formatShortDate } from '../model/dates'
import { boardGrid } from '../model/geometry'
import { phaseLanes, type PhaseLane } from '../model/lanes'
import { boardInset } from '../model/limits'
import { progressPercent } from '../model/rules'
import type { Project, Task, TaskStatus } from '../model/schema'
import { stackGroupKey, stackLayout } from '../model/stacks'
import type { ExportOptions } from './export-options'

export interface BoardSvg {
  svg: string
  width: number
  height: number
}

export const noTaskDrawnMessage = 'Vælg mindst én opgave på boardet'
export const noPhaseDrawnMessage = 'Vælg mindst én fase'
export const invalidAreaMessage = 'Ugyldigt eksportområde'

const headingWidth = 200
const bandHeight = 76
const noBandHeight = 16
const bottomSpace = 24

// Light values and their dark replacements, applied in this order to the finished text.
const darkReplacements: readonly [string, string][] = [
  ['fill="#fafafa"', 'fill="#0c0c0d"'],
  ['fill="#f4f4f7"', 'fill="#171717"'],
  ['fill="#ffffff"', 'fill="#141414"'],
  ['fill="#34343d"', 'fill="#fafafa"'],
  ['fill="#656574"', 'fill="#c8c0d0"'],
  ['fill="#747482"', 'fill="#aaa2b4"'],
  ['stroke="#e3e3ea"', 'stroke="#34303a"'],
  ['stroke="#e4e4eb"', 'stroke="#302c36"'],
]

const statusWords: Partial<Record<TaskStatus, string>> = { completed: 'Afsluttet', progress: 'I gang', blocked: 'Blokeret' }

// Characters XML 1.0 does not admit (tab, line feed and carriage return it does), lone surrogate halves, and the five escapes.
const XML_SPECIAL =
  // eslint-disable-next-line no-control-regex -- control characters are exactly what this drops
  /[\u0000-\u0008\u000b\u000c\u000e-\u001f\ufffe\uffff]|[\ud800-\udbff](?![\udc00-\udfff])|(?<![\ud800-\udbff])[\udc00-\udfff]|[&<>"']/g
const XML_ESCAPES: Readonly<Record<string, string>> = { '&': '&amp;', '<': '&lt;', '>': '&gt;', '"': '&quot;', "'": '&apos;' }

/** The text with XML's five special characters escaped; characters XML cannot hold are dropped, so the drawing always parses. */
export function escapeXml(text: string): string {
  return text.replace(XML_SPECIAL, (match) => XML_ESCAPES[match] ?? '')
}

/** The text's lines of at most `n` characters, broken between words; a longer word stands alone on its line. */
export function wrapWords(text: string, n: number): string[] {
  const lines: string[] = []
  let line = ''
  for (const word of text.split(/\s+/)) {
    if (word === '') continue
    if (line === '') line = word
    else if (line.length + 1 + word.length <= n) line += ' ' + word
    else {
      lines.push(line)
      line = word
    }
  }
  if (line !== '') lines.push(line)
  return lines
}

// round(0.45 × c + 0.55 × 20) in whole numbers, so that halves round up exactly.
function darkenCard(color: string): string {
  return mixHex(color, (channel) => (9 * channel + 220) / 20)
}

function cardColor(project: Project, task: Task, options: ExportOptions): string {
  if (task.colorMode === 'phase') return phaseTintColor(project, task, options.theme)
  const palette = taskPalettes[options.palette] ?? taskPalettes.balanced
  return options.theme === 'dark' ? darkenCard(palette.dark[task.color]) : palette.light[task.color]
}

interface DrawnCard {
  task: Task
  lane: PhaseLane
  left: number
  width: number
  top: number
}

function text(x: number, y: number, attributes: string, content: string): string {
  return `<text x="${x}" y="${y}" ${attributes}>${escapeXml(content)}</text>`
}

/** The board as a flat, printable SVG drawing, computed from the project and the options alone. */
export function renderBoardSvg(project: Project, options: ExportOptions): BoardSvg {
  const grid = boardGrid(project)
  const dayWidth = grid.dayWidth
  // Many footers share a deadline, and date formatting is slow next to the rest of the drawing.
  const labels = new Map<string, string>()
  const dayLabel = (day: string) => {
    let label = labels.get(day)
    if (label === undefined) labels.set(day, (label = formatShortDate(day, 'da-DK')))
    return label
  }

  // Working copy: every stack expanded into full cards at the stack layout's y; collapsed lanes only as on the screen.
  let tasks = project.tasks
  if (project.board.stackCards) {
    const layout = stackLayout(project, new Set(project.tasks.map(stackGroupKey)))
    tasks = project.tasks.map((task) => ({ ...task, y: layout.get(task.id)?.y ?? task.y, xOffset: 0 }))
  }
  const keepCollapsed = options.area === 'viewport'
  const copy: Project = {
    ...project,
    board: { ...project.board, stackCards: false },
    phases: keepCollapsed ? project.phases : project.phases.map((phase) => (phase.collapsed ? { ...phase, collapsed: false } : phase)),
    tasks,
  }
  const lanes = phaseLanes(copy)
  const laneById = new Map(lanes.map((lane) => [lane.id, lane]))
  const pickedPhases = options.area === 'phases' ? new Set(options.phaseIds) : null
  const drawnLanes = pickedPhases ? lanes.filter((lane) => pickedPhases.has(lane.id)) : lanes
  const drawnLaneIds = new Set(drawnLanes.map((lane) => lane.id))
  const pickedTasks = options.area === 'tasks' ? new Set(options.taskIds) : null

  const cards: DrawnCard[] = []
  let contentRight = 0
  for (const task of tasks) {
    const left = grid.dateToX(task.start)
    const width = grid.cardWidth(task)
    contentRight = Math.max(contentRight, left + width + 32)
    const lane = laneById.get(task.phaseId)
    if (!lane || !drawnLaneIds.has(lane.id)) continue
    if (!options.completed && task.status === 'completed') continue
    if (pickedTasks && !pickedTasks.has(task.id)) continue
    if (options.area === 'dates' && (task.start > options.to || task.deadline < options.from)) continue
    cards.push({ task, lane, left, width, top: lane.y + task.y })
  }
  if (options.area === 'tasks' && cards.length === 0) throw new Error(noTaskDrawnMessage)
  if (options.area === 'phases' && drawnLanes.length === 0) throw new Error(noPhaseDrawnMessage)

  // Frame.
  const HW = options.headings ? headingWidth : 0
  const BH = options.timeline ? bandHeight : noBandHeight
  const lastLane = lanes[lanes.length - 1]
  let left = 0
  let top = 0
  let right = Math.max(grid.days.length * dayWidth + 48, contentRight)
  let bottom = Math.max(240, lastLane ? lastLane.y + lastLane.h : 0)
  if (options.area === 'phases') {
    const last = drawnLanes[drawnLanes.length - 1]
    top = drawnLanes[0].y
    bottom = last.y + last.h
  } else if (options.area === 'tasks') {
    left = top = Infinity
    right = bottom = -Infinity
    for (const card of cards) {
      left = Math.min(left, card.left - 16)
      top = Math.min(top, card.top - 16)
      right = Math.max(right, card.left + card.width + 16)
      bottom = Math.max(bottom, card.top + card.task.height + 16)
    }
  } else if (options.area === 'dates') {
    left = grid.dateToX(options.from) - boardInset
    right = grid.dateToX(options.to) + dayWidth - boardInset
  } else if (options.area === 'viewport' && options.viewport) {
    const view = options.viewport
    left = -view.x / view.zoom
    top = -view.y / view.zoom
    right = left + view.width / view.zoom
    bottom = top + view.height / view.zoom
  }
  const DW = Math.ceil(right - left + HW)
  const DH = Math.ceil(bottom - top + BH + bottomSpace)
  if (!(DW > 0 && DH > 0)) throw new Error(invalidAreaMessage)
  const X = (x: number) => x - left + HW
  const Y = (y: number) => y - top + BH

  const out: string[] = []
  if (!options.transparent) out.push(`<rect x="0" y="0" width="${DW}" height="${DH}" fill="#fafafa"/>`)
  out.push(
    '<defs><marker id="arrow" viewBox="0 0 10 10" refX="8" refY="5" markerWidth="7" markerHeight="7" orient="auto-start-reverse">' +
      '<path d="M 0 0 L 10 5 L 0 10 z" fill="#9191a1"/></marker>' +
      `<clipPath id="clip"><rect x="${HW}" y="${BH}" width="${DW - HW}" height="${DH - BH}"/></clipPath></defs>`,
    '<g clip-path="url(#clip)">',
  )

  const laneFill = options.transparent ? 'fill="none"' : 'fill="#ffffff" fill-opacity="0.45"'
  for (const lane of drawnLanes) {
    out.push(
      `<rect x="${HW}" y="${Y(lane.y)}" width="${DW - HW}" height="${lane.h}" ${laneFill}/>`,
      `<path d="M ${HW} ${Y(lane.y + lane.h)} H ${DW}" stroke="#e3e3ea"/>`,
    )
  }
  if (options.grid) {
    for (const day of grid.days) {
      const x = X(grid.dateToX(day) - boardInset)
      out.push(`<path d="M ${x} ${BH} V ${DH}" stroke="#e4e4eb" stroke-dasharray="2 6"/>`)
    }
  }

  if (options.dependencies) {
    const cardById = new Map(cards.map((card) => [card.task.id, card]))
    for (const dependency of project.dependencies) {
      const source = cardById.get(dependency.source)
      const target = cardById.get(dependency.target)
      if (!source || !target) continue
      const sx = X(source.left + source.width)
      const sy = Y(source.top + source.task.height / 2)
      const ex = X(target.left)
      const ey = Y(target.top + target.task.height / 2)
      const reach = Math.max(70, Math.abs(ex - sx) / 2)
      const dash = dependency.type === 'related' ? ' stroke-dasharray="5 5"' : ''
      out.push(
        `<path d="M ${sx} ${sy} C ${sx + reach} ${sy}, ${ex - reach} ${ey}, ${ex} ${ey}" fill="none" stroke="#9191a1" stroke-width="1.6"${dash} marker-end="url(#arrow)"/>`,
      )
    }
  }

  for (const card of cards) {
    if (card.lane.collapsed) continue
    const { task, width } = card
    const height = task.height
    const x = X(card.left)
    const y = Y(card.top)
    const done = task.status === 'completed'
    out.push(
      `<g opacity="${done ? 0.63 : 1}">`,
      `<rect x="${x}" y="${y}" width="${width}" height="${height}" rx="14" fill="${escapeXml(cardColor(project, task, options))}" stroke="#000000" stroke-opacity="0.05"/>`,
      `<rect x="${x + 16}" y="${y + 18}" width="16" height="16" rx="5" stroke="#686875" fill="${done ? '#686875' : 'none'}"/>`,
    )
    if (done) out.push(`<path d="M ${x + 20} ${y + 26} l 3 3 l 6 -7" stroke="white" stroke-width="2" fill="none"/>`)
    const lines = wrapWords(task.title, Math.floor((width - 36) / 8)).slice(0, Math.max(0, Math.floor((height - 80) / 20)))
    lines.forEach((line, i) => out.push(text(x + 16, y + 61 + 21 * i, 'font-size="15" font-weight="600" fill="#34343d"', line)))
    let footer = `${dayLabel(task.deadline)} · ${statusWords[task.status] ?? 'Planlagt'}`
    if (task.estimate > 0) footer += ` · ${task.estimate} t`
    out.push(text(x + 16, y + height - 20, 'font-size="11" fill="#656574"', footer), '</g>')
  }
  out.push('</g>')

  if (options.headings) {
    const tasksByPhase = new Map<string, Task[]>()
    for (const task of project.tasks) {
      const list = tasksByPhase.get(task.phaseId)
      if (list) list.push(task)
      else tasksByPhase.set(task.phaseId, [task])
    }
    for (const lane of drawnLanes) {
      const T = Math.max(BH, Y(lane.y))
      out.push(
        `<rect x="0" y="${T}" width="${HW}" height="${lane.h}" fill="#f4f4f7"/>`,
        `<rect x="18" y="${T + 28}" width="4" height="22" rx="2" fill="${lane.color}"/>`,
      )
      wrapWords(lane.name, 20)
        .slice(0, 3)
        .forEach((line, j) => out.push(text(32, T + 43 + 19 * j, 'font-size="13" font-weight="600" fill="#34343d"', line)))
      out.push(text(32, T + 105, 'font-size="11" fill="#747482"', `${progressPercent(tasksByPhase.get(lane.id) ?? [])}% afsluttet`))
    }
  }

  if (options.timeline) {
    out.push(
      `<rect x="0" y="0" width="${DW}" height="${BH}" fill="#f4f4f7"/>`,
      text(18, 29, 'font-size="13" font-weight="600" fill="#34343d"', project.name),
    )
    const step = Math.max(1, Math.ceil(90 / dayWidth))
    grid.days.forEach((day, index) => {
      if (index % step !== 0) return
      const x = X(grid.dateToX(day) - boardInset + 10)
      if (HW <= x && x < DW) out.push(text(x, 28, 'font-size="11" fill="#747482"', dayLabel(day)))
    })
    for (const milestone of project.milestones) {
      const mx = X(grid.dateToX(milestone.date))
      if (!(HW <= mx && mx < DW)) continue
      out.push(
        `<path d="M ${mx} 44 l 5 5 l -5 5 l -5 -5 z" fill="${escapeXml(milestone.color)}"/>`,
        text(mx + 10, 53, 'font-size="10" fill="#747482"', milestone.name),
      )
    }
  }

  let body = out.join('')
  if (options.theme === 'dark') for (const [light, dark] of darkReplacements) body = body.replaceAll(light, dark)
  const svg =
    `<svg xmlns="http://www.w3.org/2000/svg" width="${DW}" height="${DH}" viewBox="0 0 ${DW} ${DH}" font-family="Arial, sans-serif">` +
    body +
    '</svg>'
  return { svg, width: DW, height: DH }
}
