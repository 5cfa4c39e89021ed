import { z } from 'zod'
import { daysBetween, daysInMonth } from './dates'
import { hasDependencyCycle } from './dependency-cycle'
import { markValid, workspaceCheck } from './edit-check'
import { accept, checklistItemLiteral, compileAccept, dependencyLiteral, maxCodePoints, node, taskLiteral, type Payload } from './fast-parse'
import { maxDayWidth, maxLaneHeight, maxTaskHeight, maxTaskWidth, minLaneHeight, minStoredDayWidth, minTaskHeight } from './limits'

// The page's security policy forbids eval; without this zod would still probe for it and the policy would report that.
z.config({ jitless: true })

const DAY_PATTERN = /^\d{4}-\d{2}-\d{2}$/
const HEX_COLOR = /^#[0-9a-fA-F]{6}$/

const digitAt = (text: string, index: number) => text.charCodeAt(index) - 48
const DIGIT_POSITIONS = [0, 1, 2, 3, 5, 6, 8, 9]

// Reads the digits directly: this runs for every date of every task on each edit.
function isRealDay(text: string): boolean {
  if (text.length !== 10 || text[4] !== '-' || text[7] !== '-') return false
  for (const index of DIGIT_POSITIONS) {
    const digit = digitAt(text, index)
    if (digit < 0 || digit > 9) return false
  }
  const year = digitAt(text, 0) * 1000 + digitAt(text, 1) * 100 + digitAt(text, 2) * 10 + digitAt(text, 3)
  const month = digitAt(text, 5) * 10 + digitAt(text, 6)
  const day = digitAt(text, 8) * 10 + digitAt(text, 9)
  if (month < 1 || month > 12 || day < 1) return false
  return day <= daysInMonth(year, month)
}
const text = () => z.string()
const number = () => z.number()
const integer = () => z.int()
const boolean = () => z.boolean()
const dateString = z.string().regex(DAY_PATTERN).refine(isRealDay, 'Ugyldig dato')
const hexColor = z.string().regex(HEX_COLOR)

// Enumerations

const colorKeySchema = z.enum(['sage', 'yellow', 'blue', 'pink', 'violet'])
const colorModeSchema = z.enum(['phase', 'custom'])
const taskStatusSchema = z.enum(['todo', 'progress', 'completed', 'blocked', 'delayed'])
const taskPrioritySchema = z.enum(['low', 'normal', 'high'])
const dependencyTypeSchema = z.enum(['depends', 'blocks', 'related'])
const milestoneIconSchema = z.enum(['diamond', 'flag', 'star'])
const milestoneTypeSchema = z.enum(['delivery', 'review', 'approval', 'start'])
const boardResolutionSchema = z.enum(['day', 'week', 'month'])
const themePreferenceSchema = z.enum(['system', 'light', 'dark'])
const weekStartSchema = z.enum(['monday', 'sunday'])
const dateFormatSchema = z.enum(['da-DK', 'en-GB', 'en-US'])
const pngScaleSchema = z.literal([1, 2, 4])
const pdfSizeSchema = z.enum(['a4', 'a3', 'a2'])
const workSortSchema = z.enum(['date', 'priority'])
const taskPaletteSchema = z.enum(['pastel', 'balanced', 'vivid'])

export type ColorKey = z.output<typeof colorKeySchema>
export type ColorMode = z.output<typeof colorModeSchema>
export type TaskStatus = z.output<typeof taskStatusSchema>
export type TaskPriority = z.output<typeof taskPrioritySchema>
export type DependencyType = z.output<typeof dependencyTypeSchema>
export type MilestoneIcon = z.output<typeof milestoneIconSchema>
export type MilestoneType = z.output<typeof milestoneTypeSchema>
export type BoardResolution = z.output<typeof boardResolutionSchema>
export type ThemePreference = z.output<typeof themePreferenceSchema>
export type WeekStart = z.output<typeof weekStartSchema>
export type DateFormat = z.output<typeof dateFormatSchema>
export type PngScale = z.output<typeof pngScaleSchema>
export type PdfSize = z.output<typeof pdfSizeSchema>
export type WorkSort = z.output<typeof workSortSchema>
export type TaskPalette = z.output<typeof taskPaletteSchema>

export const statusLabels: Readonly<Record<TaskStatus, string>> = {
  todo: 'Ikke startet',
  progress: 'I gang',
  completed: 'Afsluttet',
  blocked: 'Blokeret',
  delayed: 'Forsinket',
}

export const milestoneTypeLabels: Readonly<Record<MilestoneType, string>> = {
  delivery: 'Aflevering',
  review: 'Gennemgang',
  approval: 'Godkendelse',
  start: 'Opstart',
}

// Records, keys in the order a normalised document lists them

const plannedPlaceholderSchema = z.object({
  height: number().min(50).max(1000),
})

const checklistItemSchema = z.object({
  id: text(),
  title: text(),
  done: boolean(),
})

const taskSchema = z.object({
  id: text().min(1),
  title: text().min(1).check(maxCodePoints(500)),
  description: text().check(maxCodePoints(100_000)),
  phaseId: text(),
  color: colorKeySchema,
  colorMode: colorModeSchema.default('custom'),
  plannedPlaceholder: plannedPlaceholderSchema.nullable().default(null),
  status: taskStatusSchema,
  priority: taskPrioritySchema,
  start: dateString,
  deadline: dateString,
  y: number().min(0),
  xOffset: number().default(0),
  stackDetached: boolean().default(false),
  stackOrder: integer().min(0).nullable().default(null),
  width: number().min(80).max(maxTaskWidth),
  height: number().min(minTaskHeight).max(maxTaskHeight),
  locked: boolean(),
  tags: z.array(text().check(maxCodePoints(100))),
  estimate: number().min(0),
  actual: number().min(0),
  checklist: z.array(checklistItemSchema),
  notes: text(),
  links: z.array(text()),
  created: text(),
  completedAt: text().nullable(),
})

const phaseSchema = z.object({
  id: text(),
  name: text().min(1),
  description: text(),
  color: hexColor,
  height: number().min(minLaneHeight).max(maxLaneHeight),
  collapsed: boolean(),
  locked: boolean(),
  start: dateString.nullable(),
  end: dateString.nullable(),
})

const dependencySchema = z.object({
  id: text(),
  source: text(),
  target: text(),
  type: dependencyTypeSchema,
})

const milestoneSchema = z.object({
  id: text(),
  name: text(),
  date: dateString,
  color: text(),
  description: text(),
  icon: milestoneIconSchema,
  type: milestoneTypeSchema.nullable().default(null),
  locked: boolean().default(false),
})

const boardViewportSchema = z.object({
  x: number(),
  y: number(),
  zoom: number().min(0.05).max(4),
})

const filterPresetSchema = z.object({
  name: text(),
  phase: text(),
  status: text(),
  priority: text(),
  tag: text(),
  overdue: boolean(),
  dateFrom: text(),
  dateTo: text(),
})

const boardSettingsSchema = z.object({
  dayWidth: number().min(minStoredDayWidth).max(maxDayWidth).optional(),
  stackCards: boolean().default(false),
  resolution: boardResolutionSchema,
  grid: boolean(),
  snap: boolean(),
  weekends: boolean(),
  weekNumbers: boolean(),
  hideCompleted: boolean(),
  minimap: boolean(),
  viewport: boardViewportSchema.optional(),
  presets: z.array(filterPresetSchema),
})

const projectFields = z.object({
  id: text().min(1),
  name: text().min(1).check(maxCodePoints(500)),
  description: text(),
  start: dateString,
  end: dateString,
  color: text(),
  favorite: boolean(),
  colorKey: colorKeySchema.nullable().default(null),
  folderId: text().nullable().default(null),
  archived: boolean(),
  created: text(),
  lastOpened: text(),
  phases: z.array(phaseSchema),
  tasks: z.array(taskSchema),
  dependencies: z.array(dependencySchema),
  milestones: z.array(milestoneSchema),
  board: boardSettingsSchema,
})

const folderSchema = z.object({
  id: text(),
  name: text().min(1).check(maxCodePoints(100)),
  color: hexColor.default('#ab83b4'),
})

const settingsSchema = z.object({
  theme: themePreferenceSchema,
  animations: boolean(),
  backupRetention: integer().min(2).max(100),
  backupDirectory: text(),
  firstDay: weekStartSchema,
  workweek: z.array(integer().min(0).max(6)).min(1),
  dateFormat: dateFormatSchema,
  pngScale: pngScaleSchema,
  pdfSize: pdfSizeSchema,
  defaultZoom: number().min(0.1).max(2),
  onboarded: boolean(),
  workSort: workSortSchema.default('date'),
  userName: text().trim().check(maxCodePoints(60)).default(''),
  sidebarCollapsed: boolean().default(false),
  sidebarProjectsExpanded: boolean().default(true),
  sidebarBoardExpanded: boolean().default(true),
  uiScale: number().min(0.75).max(1.5).default(1),
  taskPalette: taskPaletteSchema.default('balanced'),
})

export type PlannedPlaceholder = z.output<typeof plannedPlaceholderSchema>
export type ChecklistItem = z.output<typeof checklistItemSchema>
export type Task = z.output<typeof taskSchema>
export type Phase = z.output<typeof phaseSchema>
export type Dependency = z.output<typeof dependencySchema>
export type Milestone = z.output<typeof milestoneSchema>
export type BoardViewport = z.output<typeof boardViewportSchema>
export type FilterPreset = z.output<typeof filterPresetSchema>
export type BoardSettings = z.output<typeof boardSettingsSchema>
export type Project = z.output<typeof projectFields>
export type Folder = z.output<typeof folderSchema>
export type Settings = z.output<typeof settingsSchema>

// Integrity rules

function ruleIssue(payload: Payload<unknown>, message: string) {
  payload.issues.push({ code: 'custom', path: [], message, input: payload.value, continue: true })
}

// The edit check reruns this only when a key listed for it at the end of this file changed: keep that list in step.
function checkProject(payload: Payload<Project>) {
  const project = payload.value
  if (project.end < project.start || daysBetween(project.start, project.end) > 3650) {
    ruleIssue(payload, 'Projektperioden skal være 0–3650 dage')
  }

  const phaseIds = new Set<string>()
  let duplicate = false
  for (const phase of project.phases) {
    if (phaseIds.has(phase.id)) duplicate = true
    phaseIds.add(phase.id)
  }
  const taskIds = new Set<string>()
  for (const task of project.tasks) {
    if (taskIds.has(task.id)) duplicate = true
    taskIds.add(task.id)
  }
  if (duplicate) ruleIssue(payload, 'Duplikerede ID’er')

  for (const task of project.tasks) {
    if (!phaseIds.has(task.phaseId)) ruleIssue(payload, 'Opgave henviser til ukendt fase')
    if (task.deadline < task.start) ruleIssue(payload, 'Deadline før start')
    if (task.start < project.start || task.deadline > project.end) ruleIssue(payload, 'Opgave uden for projektperioden')
    const completed = task.completedAt !== null && task.completedAt !== ''
    if ((task.status === 'completed') !== completed) ruleIssue(payload, 'Ugyldig completion')
  }

  const dependencyIds = new Set<string>()
  for (const dependency of project.dependencies) {
    if (
      dependencyIds.has(dependency.id) ||
      !taskIds.has(dependency.source) ||
      !taskIds.has(dependency.target) ||
      dependency.source === dependency.target
    ) {
      ruleIssue(payload, 'Ugyldig forbindelse')
    }
    dependencyIds.add(dependency.id)
  }

  if (hasDependencyCycle(project.dependencies)) ruleIssue(payload, 'Cirkulære afhængigheder')
}

const projectSchema = projectFields.check(checkProject)

function checkProjectIds(payload: Payload<{ projects: { id: string }[] }>) {
  const ids = new Set<string>()
  for (const project of payload.value.projects) ids.add(project.id)
  if (ids.size < payload.value.projects.length) ruleIssue(payload, 'Duplikerede projekter')
}

const workspaceSchema = z
  .object({
    schemaVersion: z.literal(1),
    projects: z.array(projectSchema),
    folders: z.array(folderSchema).default(() => []),
    settings: settingsSchema,
  })
  .check(checkProjectIds)

const projectFileSchema = z.object({
  schemaVersion: z.literal(1),
  format: z.literal('vestrand-project'),
  project: projectSchema,
})

export type Workspace = z.output<typeof workspaceSchema>
export type ProjectFile = z.output<typeof projectFileSchema>

const literals = new Map([
  [node(checklistItemSchema), checklistItemLiteral],
  [node(dependencySchema), dependencyLiteral],
  [node(taskSchema), taskLiteral],
])
const acceptWorkspace = compileAccept(node(workspaceSchema), literals)
const acceptProjectFile = compileAccept(node(projectFileSchema), literals)

// The edit check reruns a whole-record rule only when one of the keys listed for it changed.
const isValidWorkspace = workspaceCheck(
  node(workspaceSchema),
  new Map<unknown, readonly string[]>([
    [checkProject, ['start', 'end', 'phases', 'tasks', 'dependencies']],
    [checkProjectIds, ['projects']],
  ]),
)

/** The two parse paths apart, so that tests can hold the fast one against zod's. */
export const parsePaths = {
  /** The normalised tree, or null where zod has to decide. */
  fast(kind: 'workspace' | 'projectFile', value: unknown): unknown {
    return accept(kind === 'workspace' ? acceptWorkspace : acceptProjectFile, value)
  },
  zod(kind: 'workspace' | 'projectFile', value: unknown): unknown {
    return (kind === 'workspace' ? workspaceSchema : projectFileSchema).parse(value)
  },
  /** The accept check alone: true where it passes the workspace, false where zod has to decide. */
  check(value: unknown, previous?: unknown): boolean {
    return isValidWorkspace(value, previous)
  },
}

/** Validates and normalises a whole workspace; throws zod's error, whose text is the issue list as JSON. */
export function parseWorkspace(value: unknown): Workspace {
  const workspace = accept<Workspace>(acceptWorkspace, value) ?? workspaceSchema.parse(value)
  markValid(workspace)
  return workspace
}

/**
 * Throws what `parseWorkspace` would throw for the value, and returns when it would pass, building no copy. When
 * `previous` passed before, only what differs from it is checked: an edit costs what it changed.
 */
export function checkWorkspace(value: unknown, previous?: unknown): void {
  // zod runs only to word the refusal, or where the check was unsure.
  if (!isValidWorkspace(value, previous)) workspaceSchema.parse(value)
  markValid(value)
}

/** Validates a project file's envelope and returns its normalised project. */
export function parseProjectFile(value: unknown): Project {
  return (accept<ProjectFile>(acceptProjectFile, value) ?? projectFileSchema.parse(value)).project
}
