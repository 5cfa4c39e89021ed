import type { z } from 'zod'

export type Payload<T> = z.core.ParsePayload<T>

// Fast path over the same schema objects, for the whole-workspace parse of every load: it builds zod's tree when zod
// would find no issue, and on any doubt throws REJECTED so that zod parses afresh and reports the issues itself.
// It reads zod's internals, so package.json pins zod to one exact version.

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

// The limit of each code-point check, read by the fused leaves below.
const codePointLimits = new WeakMap<object, number>()

// zod measures strings in UTF-16 units; limits here count code points, reported as zod's own too_big issue.
export function maxCodePoints(maximum: number) {
  const check = (payload: Payload<string>) => {
    const text = payload.value
    if (text.length > maximum && codePointCount(text) > maximum) {
      payload.issues.push({ origin: 'string', code: 'too_big', maximum, inclusive: true, input: text, continue: true })
    }
  }
  codePointLimits.set(check, maximum)
  return check
}

export const REJECTED: unique symbol = Symbol('rejected')
export type Accept = (value: unknown) => unknown

export interface ZodCheckNode {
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

export interface ZodNode {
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

export const node = (schema: z.ZodType) => schema as unknown as ZodNode

export function reject(): never {
  throw REJECTED
}

export function asRecord(value: unknown): Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : reject()
}

export function delegateToZod(schema: ZodNode): Accept {
  return (value) => {
    const result = schema._zod.run({ value, issues: [] }, { async: false })
    if (result instanceof Promise) reject()
    const payload = result as Payload<unknown>
    return payload.issues.length > 0 ? reject() : payload.value
  }
}

function fieldAcceptors(schema: ZodNode, literals: RecordLiterals): Record<string, Accept> {
  const shape = schema._zod.def.shape!
  return Object.fromEntries(Object.keys(shape).map((key) => [key, compileAccept(shape[key], literals)]))
}

function acceptObject(schema: ZodNode, literals: RecordLiterals): Accept | null {
  const { shape, catchall } = schema._zod.def
  if (!shape || catchall !== undefined) return null
  const fields = Object.keys(shape)
    .filter((key) => key !== '__proto__')
    .map((key) => ({ key, accept: compileAccept(shape[key], literals), optin: shape[key]._zod.optin, optout: shape[key]._zod.optout }))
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

/** Builds one record from the acceptors of its fields. */
export type RecordLiteral = (fields: Record<string, Accept>) => Accept
/** The record schemas built by a literal, each with its literal. */
export type RecordLiterals = ReadonlyMap<ZodNode, RecordLiteral>

const noLiterals: RecordLiterals = new Map()

// Records that come by the thousand are built as literals, far faster than key by key; keys in the schema's order.
export const checklistItemLiteral: RecordLiteral = (f) => (value) => {
  const input = asRecord(value)
  return { id: f.id(input.id), title: f.title(input.title), done: f.done(input.done) }
}

export const dependencyLiteral: RecordLiteral = (f) => (value) => {
  const input = asRecord(value)
  return { id: f.id(input.id), source: f.source(input.source), target: f.target(input.target), type: f.type(input.type) }
}

export const taskLiteral: RecordLiteral = (fields) => {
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
  } = fields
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
}

function acceptType(schema: ZodNode, literals: RecordLiterals): Accept | null {
  const literal = literals.get(schema)
  // A literal always has every key, so a record with optional keys has to be built key by key.
  const hasOptionalKey = Object.values(schema._zod.def.shape ?? {}).some((field) => field._zod.optout === 'optional')
  if (literal && !hasOptionalKey) return literal(fieldAcceptors(schema, literals))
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
      const inner = compileAccept(def.innerType!, literals)
      return (value) => (value === null ? null : inner(value))
    }
    case 'optional': {
      if (def.innerType!._zod.optin === 'defaulted') return null
      const inner = compileAccept(def.innerType!, literals)
      return (value) => (value === undefined ? undefined : inner(value))
    }
    case 'default': {
      const inner = compileAccept(def.innerType!, literals)
      return (value) => {
        if (value === undefined) return def.defaultValue
        const result = inner(value)
        return result === undefined ? def.defaultValue : result
      }
    }
    case 'array': {
      const element = compileAccept(def.element!, literals)
      return (value) => {
        if (!Array.isArray(value)) reject()
        const result: unknown[] = new Array(value.length)
        for (let i = 0; i < value.length; i += 1) result[i] = element(value[i])
        return result
      }
    }
    case 'object':
      return acceptObject(schema, literals)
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

export const checkPayload: Payload<unknown> = { value: undefined, issues: [] }

export function compileAccept(schema: ZodNode, literals: RecordLiterals = noLiterals): Accept {
  const zod = schema._zod
  const checks = zod.traits.has('$ZodCheck') ? [schema as unknown as ZodCheckNode, ...(zod.def.checks ?? [])] : (zod.def.checks ?? [])
  const fused = checks.length > 0 && !zod.def.coerce ? fusedLeaf(zod.def.type, checks) : null
  if (fused) return fused
  const base = acceptType(schema, literals)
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

/** The tree the acceptor builds, or null where zod has to decide. */
export function accept<T>(acceptor: Accept, value: unknown): T | null {
  try {
    return acceptor(value) as T
  } catch (error) {
    if (error === REJECTED) return null
    throw error
  }
}
