import { z } from 'zod'
import { daysBetween, daysInMonth } from './dates'
import { hasDependencyCycle } from './dependency-cycle'
import { maxDayWidth, maxLaneHeight, maxTaskHeight, maxTaskWidth, minLaneHeight, minStoredDayWidth, minTaskHeight } from './limits'

// The page's security policy forbids eval; without this zod would still probe for it and the policy would report that.
z.config({ jitless: true })

type Payload<T> = z.core.ParsePayload<T>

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

function codePointCount(text: string): number {
  let count = text.length
  for (let i = 0; i < text.length - 1; i += 1) {
    const unit = text.charCodeAt(i)
    if (unit >= 0xd800 && unit <= 0xdbff) {
      const next = text.charCodeAt(i + 1)
      if (next >= 0xdc00 && next <= 0xdfff) {
        count -= 1
        i += 1
      }
    }
  }
  return count
}

// The limit of each code-point check, read by the fast path further down.
const codePointLimits = new WeakMap<object, number>()

// zod measures strings in UTF-16 units; limits here count code points, reported as zod's own too_big issue.
function maxCodePoints(maximum: number) {
  const check = (payload: Payload<string>) => {
    const text = payload.value
    if (text.length > maximum && codePointCount(text) > maximum) {
      payload.issues.push({ origin: 'string', code: 'too_big', maximum, inclusive: true, input: text, continue: true })
    }
  }
  codePointLimits.set(check, maximum)
  return check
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

// The accept check reruns this only when a key listed for it in `ruleKeys` changed: keep that list in step.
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

// Fast path over the same schema objects, for the whole-workspace parse of every load: it builds zod's tree when zod
// would find no issue, and on any doubt throws REJECTED so that zod parses afresh and reports the issues itself.
// It reads zod's internals, so package.json pins zod to one exact version.

const REJECTED: unique symbol = Symbol('rejected')
type Accept = (value: unknown) => unknown

interface ZodCheckNode {
  _zod: {
    def: {
      check: string
      when?: (payload: Payload<unknown>) => boolean
      value?: unknown
      inclusive?: boolean
      minimum?: number
      maximum?: number
      format?: string
      pattern?: RegExp
      fn?: (value: unknown) => unknown
    }
    traits?: Set<string>
    check: (payload: Payload<unknown>) => unknown
  }
}

interface ZodNode {
  _zod: {
    def: {
      type: string
      checks?: ZodCheckNode[]
      coerce?: boolean
      innerType?: ZodNode
      element?: ZodNode
      shape?: Record<string, ZodNode>
      catchall?: unknown
      defaultValue?: unknown
    }
    traits: Set<string>
    values?: Set<unknown>
    optin?: string
    optout?: string
    run: (payload: Payload<unknown>, ctx: z.core.ParseContextInternal<z.core.$ZodIssue>) => unknown
  }
}

const node = (schema: z.ZodType) => schema as unknown as ZodNode

function reject(): never {
  throw REJECTED
}

function asRecord(value: unknown): Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : reject()
}

function delegateToZod(schema: ZodNode): Accept {
  return (value) => {
    const result = schema._zod.run({ value, issues: [] }, { async: false })
    if (result instanceof Promise) reject()
    const payload = result as Payload<unknown>
    return payload.issues.length > 0 ? reject() : payload.value
  }
}

function fieldAcceptors(schema: ZodNode): Record<string, Accept> {
  const shape = schema._zod.def.shape!
  return Object.fromEntries(Object.keys(shape).map((key) => [key, compileAccept(shape[key])]))
}

function acceptObject(schema: ZodNode): Accept | null {
  const { shape, catchall } = schema._zod.def
  if (!shape || catchall !== undefined) return null
  const fields = Object.keys(shape)
    .filter((key) => key !== '__proto__')
    .map((key) => ({ key, accept: compileAccept(shape[key]), optin: shape[key]._zod.optin, optout: shape[key]._zod.optout }))
  // zod forgives a failing absent key in this one combination; leave such objects to zod.
  if (fields.some((field) => field.optout === 'optional' && field.optin === 'defaulted')) return null
  return (value) => {
    const input = asRecord(value)
    const result: Record<string, unknown> = {}
    for (const { key, accept, optin, optout } of fields) {
      const present = key in input
      if (!present && optout === 'optional' && optin === 'optional') continue
      if (!present && optin === undefined) reject()
      const field = accept(input[key])
      if (field !== undefined) result[key] = field
      else if (present || optin === 'defaulted') result[key] = undefined
    }
    return result
  }
}

// Records that come by the thousand are built as literals, far faster than key by key; keys in the schema's order.
const recordBuilders = new Map<ZodNode, () => Accept>([
  [
    node(checklistItemSchema),
    () => {
      const f = fieldAcceptors(node(checklistItemSchema))
      return (value) => {
        const input = asRecord(value)
        return { id: f.id(input.id), title: f.title(input.title), done: f.done(input.done) }
      }
    },
  ],
  [
    node(dependencySchema),
    () => {
      const f = fieldAcceptors(node(dependencySchema))
      return (value) => {
        const input = asRecord(value)
        return { id: f.id(input.id), source: f.source(input.source), target: f.target(input.target), type: f.type(input.type) }
      }
    },
  ],
  [
    node(taskSchema),
    () => {
      // Locals rather than lookups in a 26-key table keep each call a direct one.
      const {
        id: idOf,
        title: titleOf,
        description: descriptionOf,
        phaseId: phaseIdOf,
        color: colorOf,
        colorMode: colorModeOf,
        plannedPlaceholder: plannedPlaceholderOf,
        status: statusOf,
        priority: priorityOf,
        start: startOf,
        deadline: deadlineOf,
        y: yOf,
        xOffset: xOffsetOf,
        stackDetached: stackDetachedOf,
        stackOrder: stackOrderOf,
        width: widthOf,
        height: heightOf,
        locked: lockedOf,
        tags: tagsOf,
        estimate: estimateOf,
        actual: actualOf,
        checklist: checklistOf,
        notes: notesOf,
        links: linksOf,
        created: createdOf,
        completedAt: completedAtOf,
      } = fieldAcceptors(node(taskSchema))
      return (value) => {
        const input = asRecord(value)
        return {
          id: idOf(input.id),
          title: titleOf(input.title),
          description: descriptionOf(input.description),
          phaseId: phaseIdOf(input.phaseId),
          color: colorOf(input.color),
          colorMode: colorModeOf(input.colorMode),
          plannedPlaceholder: plannedPlaceholderOf(input.plannedPlaceholder),
          status: statusOf(input.status),
          priority: priorityOf(input.priority),
          start: startOf(input.start),
          deadline: deadlineOf(input.deadline),
          y: yOf(input.y),
          xOffset: xOffsetOf(input.xOffset),
          stackDetached: stackDetachedOf(input.stackDetached),
          stackOrder: stackOrderOf(input.stackOrder),
          width: widthOf(input.width),
          height: heightOf(input.height),
          locked: lockedOf(input.locked),
          tags: tagsOf(input.tags),
          estimate: estimateOf(input.estimate),
          actual: actualOf(input.actual),
          checklist: checklistOf(input.checklist),
          notes: notesOf(input.notes),
          links: linksOf(input.links),
          created: createdOf(input.created),
          completedAt: completedAtOf(input.completedAt),
        }
      }
    },
  ],
])

function acceptType(schema: ZodNode): Accept | null {
  const builder = recordBuilders.get(schema)
  // A literal always has every key, so a record with optional keys has to be built key by key.
  const hasOptionalKey = Object.values(schema._zod.def.shape ?? {}).some((field) => field._zod.optout === 'optional')
  if (builder && !hasOptionalKey) return builder()
  const def = schema._zod.def
  if (def.coerce) return null
  switch (def.type) {
    case 'string':
      return (value) => (typeof value === 'string' ? value : reject())
    case 'number':
      return (value) => (typeof value === 'number' && Number.isFinite(value) ? value : reject())
    case 'boolean':
      return (value) => (typeof value === 'boolean' ? value : reject())
    case 'enum':
    case 'literal': {
      const values = schema._zod.values
      return values ? (value) => (values.has(value) ? value : reject()) : null
    }
    case 'nullable': {
      const inner = compileAccept(def.innerType!)
      return (value) => (value === null ? null : inner(value))
    }
    case 'optional': {
      if (def.innerType!._zod.optin === 'defaulted') return null
      const inner = compileAccept(def.innerType!)
      return (value) => (value === undefined ? undefined : inner(value))
    }
    case 'default': {
      const inner = compileAccept(def.innerType!)
      return (value) => {
        if (value === undefined) return def.defaultValue
        const result = inner(value)
        return result === undefined ? def.defaultValue : result
      }
    }
    case 'array': {
      const element = compileAccept(def.element!)
      return (value) => {
        if (!Array.isArray(value)) reject()
        const result: unknown[] = new Array(value.length)
        for (let i = 0; i < value.length; i += 1) result[i] = element(value[i])
        return result
      }
    }
    case 'object':
      return acceptObject(schema)
    default:
      return null
  }
}

// Text and number leaves with the common checks become one closure without inner calls, which V8 can
// inline into the record builders; any other check goes through the general loop below.
function fusedLeaf(type: string, checks: readonly ZodCheckNode[]): Accept | null {
  let low = -Infinity
  let lowInclusive = true
  let high = Infinity
  let highInclusive = true
  let wholeNumber = false
  let minLength = 0
  let maxLength = Infinity
  let maxPoints = Infinity
  const patterns: RegExp[] = []
  const predicates: ((value: unknown) => unknown)[] = []
  for (const check of checks) {
    const def = check._zod.def
    const points = codePointLimits.get(check._zod.check)
    if (def.when && def.check !== 'min_length' && def.check !== 'max_length') return null
    if (points !== undefined) maxPoints = Math.min(maxPoints, points)
    else if (type === 'number' && def.check === 'greater_than' && typeof def.value === 'number') {
      if (def.value > low || (def.value === low && !def.inclusive)) [low, lowInclusive] = [def.value, def.inclusive === true]
    } else if (type === 'number' && def.check === 'less_than' && typeof def.value === 'number') {
      if (def.value < high || (def.value === high && !def.inclusive)) [high, highInclusive] = [def.value, def.inclusive === true]
    } else if (type === 'number' && def.check === 'number_format' && def.format === 'safeint') wholeNumber = true
    else if (type === 'string' && def.check === 'min_length') minLength = Math.max(minLength, def.minimum!)
    else if (type === 'string' && def.check === 'max_length') maxLength = Math.min(maxLength, def.maximum!)
    else if (type === 'string' && def.check === 'string_format' && def.format === 'regex') patterns.push(def.pattern!)
    else if (check._zod.traits?.has('$ZodCustom') && def.fn) predicates.push(def.fn)
    else return null
  }
  const passes = (value: unknown) => {
    for (const predicate of predicates) {
      const result = predicate(value)
      if (!result || result instanceof Promise) return false
    }
    return true
  }
  if (type === 'number') {
    return (value) =>
      typeof value === 'number' &&
      Number.isFinite(value) &&
      (lowInclusive ? value >= low : value > low) &&
      (highInclusive ? value <= high : value < high) &&
      (!wholeNumber || Number.isSafeInteger(value)) &&
      passes(value)
        ? value
        : reject()
  }
  if (type === 'string') {
    return (value) => {
      if (typeof value !== 'string' || value.length < minLength || value.length > maxLength) reject()
      if (value.length > maxPoints && codePointCount(value) > maxPoints) reject()
      for (const pattern of patterns) {
        pattern.lastIndex = 0
        if (!pattern.test(value)) reject()
      }
      return passes(value) ? value : reject()
    }
  }
  return null
}

const checkPayload: Payload<unknown> = { value: undefined, issues: [] }

function compileAccept(schema: ZodNode): Accept {
  const zod = schema._zod
  const checks = zod.traits.has('$ZodCheck') ? [schema as unknown as ZodCheckNode, ...(zod.def.checks ?? [])] : (zod.def.checks ?? [])
  const fused = checks.length > 0 && !zod.def.coerce ? fusedLeaf(zod.def.type, checks) : null
  if (fused) return fused
  const base = acceptType(schema)
  if (!base) return delegateToZod(schema)
  if (checks.length === 0) return base
  return (value) => {
    const parsed = base(value)
    // Checks run one after another and never inside each other, so they can share one payload.
    const payload = checkPayload
    payload.value = parsed
    payload.issues.length = 0
    for (const check of checks) {
      const when = check._zod.def.when
      if (when && !when(payload)) continue
      if (check._zod.check(payload) instanceof Promise || payload.issues.length > 0) reject()
    }
    const result = payload.value
    payload.value = undefined
    return result
  }
}

const acceptWorkspace = compileAccept(node(workspaceSchema))
const acceptProjectFile = compileAccept(node(projectFileSchema))

// The accept check of an edit: the same decisions as the fast path, without building anything, and only where the
// edit made new objects. `before` is the value at the same place in a tree that passed; what is identical to it passed
// too, because a record or a leaf passes or fails on its own, whatever surrounds it. Rules over a whole record read
// only the keys listed here, so they run again only when one of those changed.

type Check = (value: unknown, before: unknown) => void

// Stands for "nothing passed here before".
const NONE: unique symbol = Symbol('none')

const ruleKeys = new Map<unknown, readonly string[]>([
  [checkProject, ['start', 'end', 'phases', 'tasks', 'dependencies']],
  [checkProjectIds, ['projects']],
])

const lengthChecks = new Set(['min_length', 'max_length', 'length_equals'])

function runChecks(checks: readonly ZodCheckNode[], value: unknown) {
  const payload = checkPayload
  payload.value = value
  payload.issues.length = 0
  try {
    for (const check of checks) {
      const when = check._zod.def.when
      if (when && !when(payload)) continue
      if (check._zod.check(payload) instanceof Promise || payload.issues.length > 0) reject()
    }
  } finally {
    payload.value = undefined
  }
}

function checkByZod(schema: ZodNode): Check {
  const run = delegateToZod(schema)
  return (value) => void run(value)
}

// Checks on a list or record that the raw value answers as the normalised one would: length limits and the listed rules.
function rawChecks(schema: ZodNode): { checks: ZodCheckNode[]; keys: readonly string[] | null }[] | null {
  const result: { checks: ZodCheckNode[]; keys: readonly string[] | null }[] = []
  for (const check of schema._zod.def.checks ?? []) {
    const keys = ruleKeys.get(check._zod.check)
    if (keys) result.push({ checks: [check], keys })
    else if (lengthChecks.has(check._zod.def.check)) result.push({ checks: [check], keys: null })
    else return null
  }
  return result
}

function checkObject(schema: ZodNode): Check | null {
  const { shape, catchall } = schema._zod.def
  const rules = rawChecks(schema)
  if (!shape || catchall !== undefined || !rules || schema._zod.traits.has('$ZodCheck')) return null
  const fields = Object.keys(shape)
    .filter((key) => key !== '__proto__')
    .map((key) => ({ key, check: compileCheck(shape[key]), optin: shape[key]._zod.optin, optout: shape[key]._zod.optout }))
  if (fields.some((field) => field.optout === 'optional' && field.optin === 'defaulted')) return null
  return (value, before) => {
    const input = asRecord(value)
    const old = typeof before === 'object' && before !== null && !Array.isArray(before) ? (before as Record<string, unknown>) : null
    for (const { key, check, optin } of fields) {
      if (optin === undefined && !(key in input)) reject()
      const field = input[key]
      const previous = old ? old[key] : NONE
      if (field !== previous) check(field, previous)
    }
    for (const rule of rules) {
      if (old && rule.keys && rule.keys.every((key) => input[key] === old[key])) continue
      runChecks(rule.checks, input)
    }
  }
}

function checkArray(schema: ZodNode): Check | null {
  const rules = rawChecks(schema)
  if (!rules || rules.some((rule) => rule.keys) || schema._zod.traits.has('$ZodCheck')) return null
  const element = compileCheck(schema._zod.def.element!)
  return (value, before) => {
    if (!Array.isArray(value)) reject()
    const old = Array.isArray(before) ? (before as unknown[]) : null
    // Records that only moved within the list passed already.
    let moved: Set<unknown> | null = null
    for (let i = 0; i < value.length; i += 1) {
      const item = value[i]
      if (!old) {
        element(item, NONE)
        continue
      }
      const previous = i < old.length ? old[i] : NONE
      if (item === previous) continue
      if (typeof item === 'object' && item !== null) {
        moved ??= new Set(old)
        if (moved.has(item)) continue
      }
      element(item, previous)
    }
    for (const rule of rules) runChecks(rule.checks, value)
  }
}

function compileCheck(schema: ZodNode): Check {
  const def = schema._zod.def
  if (def.type === 'nullable' || def.type === 'optional' || def.type === 'default') {
    if ((def.checks ?? []).length > 0 || (def.type === 'optional' && def.innerType!._zod.optin === 'defaulted')) return checkByZod(schema)
    const check = compileCheck(def.innerType!)
    // null passes a nullable; an absent value passes an optional and takes a default.
    const passes = def.type === 'nullable' ? null : undefined
    return (value, before) => {
      if (value !== passes) check(value, before)
    }
  }
  if (!def.coerce && def.type === 'object') return checkObject(schema) ?? checkByZod(schema)
  if (!def.coerce && def.type === 'array') return checkArray(schema) ?? checkByZod(schema)
  // Leaves build nothing in the fast path either.
  const leaf = compileAccept(schema)
  return (value) => void leaf(value)
}

const checkWorkspaceTree = compileCheck(node(workspaceSchema))

// Workspaces known to pass, as parsed or as checked; an edit of one of them is checked only where it differs.
const validWorkspaces = new WeakSet<object>()

function isValidWorkspace(value: unknown, previous: unknown): boolean {
  const before = typeof previous === 'object' && previous !== null && validWorkspaces.has(previous) ? previous : NONE
  if (value === before) return true
  try {
    checkWorkspaceTree(value, before)
    return true
  } catch (error) {
    if (error === REJECTED) return false
    throw error
  }
}

function markValid(value: unknown) {
  if (typeof value === 'object' && value !== null) validWorkspaces.add(value)
}

function accept<T>(acceptor: Accept, value: unknown): T | null {
  try {
    return acceptor(value) as T
  } catch (error) {
    if (error === REJECTED) return null
    throw error
  }
}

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
