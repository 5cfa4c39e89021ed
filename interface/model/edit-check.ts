import { asRecord, checkPayload, compileAccept, delegateToZod, reject, REJECTED, type ZodCheckNode, type ZodNode } from './fast-parse'

// The accept check of an edit: the same decisions as the fast path, without building anything, and only where the
// edit made new objects. `before` is the value at the same place in a tree that passed; what is identical to it passed
// too, because a record or a leaf passes or fails on its own, whatever surrounds it. Rules over a whole record read
// only the keys listed in `RuleKeys`, so they run again only when one of those changed.

type Check = (value: unknown, before: unknown) => void

// Stands for "nothing passed here before".
const NONE: unique symbol = Symbol('none')

/** For each whole-record rule, the keys it reads. */
export type RuleKeys = ReadonlyMap<unknown, readonly string[]>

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
function rawChecks(schema: ZodNode, ruleKeys: RuleKeys): { checks: ZodCheckNode[]; keys: readonly string[] | null }[] | null {
  const result: { checks: ZodCheckNode[]; keys: readonly string[] | null }[] = []
  for (const check of schema._zod.def.checks ?? []) {
    const keys = ruleKeys.get(check._zod.check)
    if (keys) result.push({ checks: [check], keys })
    else if (lengthChecks.has(check._zod.def.check)) result.push({ checks: [check], keys: null })
    else return null
  }
  return result
}

function checkObject(schema: ZodNode, ruleKeys: RuleKeys): Check | null {
  const { shape, catchall } = schema._zod.def
  const rules = rawChecks(schema, ruleKeys)
  if (!shape || catchall !== undefined || !rules || schema._zod.traits.has('$ZodCheck')) return null
  const fields = Object.keys(shape)
    .filter((key) => key !== '__proto__')
    .map((key) => ({ key, check: compileCheck(shape[key], ruleKeys), optin: shape[key]._zod.optin, optout: shape[key]._zod.optout }))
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

function checkArray(schema: ZodNode, ruleKeys: RuleKeys): Check | null {
  const rules = rawChecks(schema, ruleKeys)
  if (!rules || rules.some((rule) => rule.keys) || schema._zod.traits.has('$ZodCheck')) return null
  const element = compileCheck(schema._zod.def.element!, ruleKeys)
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

function compileCheck(schema: ZodNode, ruleKeys: RuleKeys): Check {
  const def = schema._zod.def
  if (def.type === 'nullable' || def.type === 'optional' || def.type === 'default') {
    if ((def.checks ?? []).length > 0 || (def.type === 'optional' && def.innerType!._zod.optin === 'defaulted')) return checkByZod(schema)
    const check = compileCheck(def.innerType!, ruleKeys)
    // null passes a nullable; an absent value passes an optional and takes a default.
    const passes = def.type === 'nullable' ? null : undefined
    return (value, before) => {
      if (value !== passes) check(value, before)
    }
  }
  if (!def.coerce && def.type === 'object') return checkObject(schema, ruleKeys) ?? checkByZod(schema)
  if (!def.coerce && def.type === 'array') return checkArray(schema, ruleKeys) ?? checkByZod(schema)
  // Leaves build nothing in the fast path either.
  const leaf = compileAccept(schema)
  return (value) => void leaf(value)
}

// Workspaces known to pass, as parsed or as checked; an edit of one of them is checked only where it differs.
const validWorkspaces = new WeakSet<object>()

/** The accept check of a whole workspace: true where it passes, false where zod has to decide. */
export function workspaceCheck(schema: ZodNode, ruleKeys: RuleKeys): (value: unknown, previous?: unknown) => boolean {
  const checkTree = compileCheck(schema, ruleKeys)
  return (value, previous) => {
    const before = typeof previous === 'object' && previous !== null && validWorkspaces.has(previous) ? previous : NONE
    if (value === before) return true
    try {
      checkTree(value, before)
      return true
    } catch (error) {
      if (error === REJECTED) return false
      throw error
    }
  }
}

/** Remembers a workspace that passed, so that its edits are checked only where they differ. */
export function markValid(value: unknown) {
  if (typeof value === 'object' && value !== null) validWorkspaces.add(value)
}
