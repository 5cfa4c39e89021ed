import { clsx, type ClassValue } from 'clsx'
import { classGroups, orderSensitiveModifiers, overrides, postfixOverrides, type ClassDef, type Validator } from './class-groups'

export type { ClassValue }

// ---- The lookup table, built once from the class groups -------------------------------------

const groupIds = new Map(classGroups.map(([name], id) => [name, id]))
const literals = new Map<string, number>()
const validators = new Map<string, { test: Validator; group: number }[]>()

function addDefs(group: number, prefix: string, defs: readonly ClassDef[]) {
  for (const def of defs) {
    if (typeof def === 'string') {
      const name = def === '' ? prefix : prefix ? `${prefix}-${def}` : def
      if (!literals.has(name)) literals.set(name, group)
    } else if (typeof def === 'function') {
      let list = validators.get(prefix)
      if (!list) validators.set(prefix, (list = []))
      list.push({ test: def, group })
    } else {
      for (const [key, sub] of Object.entries(def)) addDefs(group, prefix ? `${prefix}-${key}` : key, sub)
    }
  }
}
classGroups.forEach(([, defs], id) => addDefs(id, '', defs))

function idsOf(table: Readonly<Record<string, readonly string[]>>): number[][] {
  const result: number[][] = classGroups.map(() => [])
  for (const [name, targets] of Object.entries(table)) {
    const id = groupIds.get(name)
    if (id === undefined) throw new Error(`cn: unknown class group ${name}`)
    result[id] = targets.map((target) => {
      const targetId = groupIds.get(target)
      if (targetId === undefined) throw new Error(`cn: unknown class group ${target}`)
      return targetId
    })
  }
  return result
}

const overriddenBy = idsOf(overrides)
const overriddenWithPostfix = idsOf(postfixOverrides)
const orderSensitive = new Set(orderSensitiveModifiers)
export const GROUP_COUNT = classGroups.length

// ---- One class token ------------------------------------------------------------------------

const NO_GROUP = -1

interface ParsedClass {
  /** Number of the canonical modifiers plus the important mark; classes conflict only under equal keys. */
  key: number
  group: number
  postfix: boolean
}

const modifierKeys = new Map<string, number>()

function modifierKey(text: string): number {
  let id = modifierKeys.get(text)
  if (id === undefined) modifierKeys.set(text, (id = modifierKeys.size))
  return id
}

/** The group of a base class (without modifiers, important mark or leading minus), or NO_GROUP. */
function groupOfBase(base: string): number {
  const literal = literals.get(base)
  if (literal !== undefined) return literal
  // Longest prefix first: bg-red-500 tries "bg-red", then "bg".
  for (let dash = base.lastIndexOf('-'); dash > 0; dash = base.lastIndexOf('-', dash - 1)) {
    const list = validators.get(base.slice(0, dash))
    if (!list || dash === base.length - 1) continue
    const value = base.slice(dash + 1)
    for (const { test, group } of list) if (test(value)) return group
  }
  const root = validators.get('')
  if (root) for (const { test, group } of root) if (test(base)) return group
  return NO_GROUP
}

const propertyGroups = new Map<string, number>()
// Room for the table's groups and arbitrary properties within one claim number (see mergeUncached).
const GROUP_SPAN = 2 ** 21

function propertyGroup(name: string): number {
  let id = propertyGroups.get(name)
  if (id === undefined) propertyGroups.set(name, (id = GROUP_COUNT + propertyGroups.size))
  return id
}

function canonicalModifiers(modifiers: string[]): string {
  if (modifiers.length < 2) return modifiers[0] ?? ''
  const ordered: string[] = []
  let run: string[] = []
  for (const modifier of modifiers) {
    if (modifier[0] === '[' || orderSensitive.has(modifier)) {
      ordered.push(...run.sort(), modifier)
      run = []
    } else {
      run.push(modifier)
    }
  }
  ordered.push(...run.sort())
  return ordered.join(':')
}

export function parseClass(token: string): ParsedClass {
  const modifiers: string[] = []
  let depth = 0
  let start = 0
  let slash = -1
  for (let i = 0; i < token.length; i++) {
    const char = token[i]
    if (char === '[' || char === '(') depth++
    else if (char === ']' || char === ')') depth--
    else if (depth === 0 && char === ':') {
      modifiers.push(token.slice(start, i))
      start = i + 1
      slash = -1
    } else if (depth === 0 && char === '/') slash = i
  }
  let base = token.slice(start)
  if (slash >= 0) slash -= start
  let important = false
  if (base.endsWith('!')) {
    important = true
    base = base.slice(0, -1)
  } else if (base.startsWith('!')) {
    important = true
    base = base.slice(1)
    slash--
  }
  const key = modifierKey(canonicalModifiers(modifiers) + (important ? '!' : ''))

  if (base.length >= 2 && base[0] === '[' && base.endsWith(']')) {
    const colon = base.indexOf(':')
    const group = colon > 1 ? propertyGroup(base.slice(1, colon)) : NO_GROUP
    return { key, group, postfix: false }
  }
  if (base.length > 1 && base[0] === '-') {
    base = base.slice(1)
    slash--
  }
  if (slash > 0) {
    const group = groupOfBase(base.slice(0, slash))
    if (group !== NO_GROUP) return { key, group, postfix: true }
  }
  return { key, group: groupOfBase(base), postfix: false }
}

// ---- Merging --------------------------------------------------------------------------------

// Bounded caches: two generations, so entries in steady use survive a turnover.
class Cache<V> {
  private current = new Map<string, V>()
  private previous = new Map<string, V>()
  constructor(private readonly limit: number) {}

  get(key: string): V | undefined {
    const hit = this.current.get(key)
    if (hit !== undefined) return hit
    const old = this.previous.get(key)
    if (old !== undefined) this.current.set(key, old)
    return old
  }

  clear() {
    this.current.clear()
    this.previous.clear()
  }

  set(key: string, value: V) {
    if (this.current.size >= this.limit) {
      this.previous = this.current
      this.current = new Map()
    }
    this.current.set(key, value)
  }
}

const parsedClasses = new Cache<ParsedClass>(8192)
const mergedLists = new Cache<string>(8192)

function parseCached(token: string): ParsedClass {
  let parsed = parsedClasses.get(token)
  if (!parsed) parsedClasses.set(token, (parsed = parseClass(token)))
  return parsed
}

const cleanList = /^\S+(?: \S+)*$/

/** Merges one class list: a later utility removes earlier ones of its group and the groups it overrides. */
export function mergeUncached(text: string): string {
  // Numbering restarts between merges once it grows large; parsed classes hold the old numbers.
  if (modifierKeys.size > 4096 || propertyGroups.size > 4096) {
    modifierKeys.clear()
    propertyGroups.clear()
    parsedClasses.clear()
  }
  const tokens = text.split(/\s+/)
  if (tokens[0] === '') tokens.shift()
  if (tokens.at(-1) === '') tokens.pop()
  if (tokens.length < 2) return tokens.length === 0 ? '' : tokens[0] === text ? text : tokens[0]

  // A claim is one number: modifier key × GROUP_SPAN + group.
  const claimed = new Set<number>()
  const keep = new Array<boolean>(tokens.length)
  let removed = false
  for (let i = tokens.length - 1; i >= 0; i--) {
    const { key, group, postfix } = parseCached(tokens[i])
    if (modifierKeys.size >= GROUP_SPAN || GROUP_COUNT + propertyGroups.size >= GROUP_SPAN) {
      throw new Error('cn: too many distinct classes in one merge')
    }
    keep[i] = true
    if (group === NO_GROUP) continue
    const slot = key * GROUP_SPAN + group
    if (claimed.has(slot)) {
      keep[i] = false
      removed = true
      continue
    }
    claimed.add(slot)
    if (group < GROUP_COUNT) {
      for (const other of overriddenBy[group]) claimed.add(key * GROUP_SPAN + other)
      if (postfix) for (const other of overriddenWithPostfix[group]) claimed.add(key * GROUP_SPAN + other)
    }
  }
  if (!removed && cleanList.test(text)) return text
  return tokens.filter((_, i) => keep[i]).join(' ')
}

export function mergeString(text: string): string {
  let merged = mergedLists.get(text)
  if (merged === undefined) mergedLists.set(text, (merged = mergeUncached(text)))
  return merged
}

// Renders repeat the same argument lists; remembering them by argument spares joining and
// hashing the long joined text. Records are grouped by their first argument.
interface CallRecord {
  args: string[]
  result: string
}

const RECORDS_PER_GROUP = 256
const RECORD_GROUPS = 1024
let callRecords = new Map<string, CallRecord[]>()
const nextSlot = new Map<CallRecord[], number>()

function sameArgs(a: string[], b: string[]): boolean {
  if (a.length !== b.length) return false
  for (let i = 0; i < a.length; i++) if (a[i] !== b[i]) return false
  return true
}

function remember(args: string[], result: string) {
  let group = callRecords.get(args[0])
  if (!group) {
    if (callRecords.size >= RECORD_GROUPS) {
      callRecords = new Map()
      nextSlot.clear()
    }
    callRecords.set(args[0], (group = []))
  }
  if (group.length < RECORDS_PER_GROUP) {
    group.push({ args, result })
  } else {
    const slot = nextSlot.get(group) ?? 0
    group[slot] = { args, result }
    nextSlot.set(group, (slot + 1) % RECORDS_PER_GROUP)
  }
}

/**
 * Joins texts, arrays, condition objects and numbers into one class list in which a later
 * Tailwind utility replaces earlier ones that set the same thing; other classes pass through.
 */
export function cn(...inputs: ClassValue[]): string {
  const args: string[] = []
  for (const input of inputs) {
    if (!input) continue
    const text = typeof input === 'string' ? input : clsx(input)
    if (text) args.push(text)
  }
  if (args.length === 0) return ''
  if (args.length === 1) return mergeString(args[0])
  const group = callRecords.get(args[0])
  if (group) for (const record of group) if (sameArgs(record.args, args)) return record.result
  const result = mergeString(args.join(' '))
  remember(args, result)
  return result
}
