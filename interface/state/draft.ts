// Copy-on-write editing of plain JSON trees. A recipe edits a draft that reads like the tree; only the
// objects it writes to (and their ancestors) are copied, so the result shares every untouched subtree
// with the base. This keeps an edit of one task from copying a whole workspace, and keeps fifty undo
// snapshots of a large workspace from holding fifty full copies.

interface DraftState {
  base: Record<PropertyKey, unknown>
  /** The shallow copy made at the first write; from then on every draftable child in it is a draft or new. */
  copy: Record<PropertyKey, unknown> | null
  parent: DraftState | null
  /** Drafts of the children of `base` read before the first write, by key. */
  children: Map<PropertyKey, object>
  array: boolean
  done: boolean
}

// By stand-in target for the traps, and by proxy for finishing.
const states = new WeakMap<object, DraftState>()
const proxies = new WeakMap<object, DraftState>()

function isDraftable(value: unknown): value is Record<PropertyKey, unknown> {
  if (typeof value !== 'object' || value === null) return false
  if (Array.isArray(value)) return true
  const prototype = Object.getPrototypeOf(value)
  return prototype === Object.prototype || prototype === null
}

function source(state: DraftState) {
  return state.copy ?? state.base
}

// A copied node drafts all its children at once, so a base object can never be reached through a copy,
// however the recipe shifts the entries of a list.
function markChanged(state: DraftState) {
  for (let node: DraftState | null = state; node && !node.copy; node = node.parent) {
    const copy = (node.array ? [...(node.base as unknown as unknown[])] : { ...node.base }) as Record<PropertyKey, unknown>
    for (const key of Object.keys(copy)) {
      const value = copy[key]
      if (isDraftable(value)) copy[key] = node.children.get(key) ?? createDraft(value, node)
    }
    node.children.clear()
    node.copy = copy
  }
}

const handler: ProxyHandler<object> = {
  get(target, key, receiver) {
    const state = states.get(target)!
    const from = source(state)
    if (!Object.hasOwn(from, key)) return Reflect.get(from, key, receiver)
    const value = from[key]
    if (state.copy || !isDraftable(value)) return value
    let child = state.children.get(key)
    if (!child) {
      child = createDraft(value, state)
      state.children.set(key, child)
    }
    return child
  },
  set(target, key, value) {
    const state = states.get(target)!
    const from = source(state)
    // Writing back the same plain value copies nothing, so push-downs that leave a card in place share it.
    if ((typeof value !== 'object' || value === null) && Object.hasOwn(from, key) && Object.is(from[key], value)) return true
    markChanged(state)
    state.copy![key] = value
    return true
  },
  deleteProperty(target, key) {
    const state = states.get(target)!
    markChanged(state)
    return delete state.copy![key]
  },
  defineProperty(target, key, descriptor) {
    const state = states.get(target)!
    markChanged(state)
    return Reflect.defineProperty(state.copy!, key, descriptor)
  },
  has(target, key) {
    return key in source(states.get(target)!)
  },
  ownKeys(target) {
    return Reflect.ownKeys(source(states.get(target)!))
  },
  getOwnPropertyDescriptor(target, key) {
    const state = states.get(target)!
    const descriptor = Reflect.getOwnPropertyDescriptor(source(state), key)
    if (!descriptor) return undefined
    // An array's length is the one property that the stand-in target owns too, and it is not configurable.
    const configurable = !(state.array && key === 'length')
    return { value: handler.get!(target, key, target), writable: true, enumerable: descriptor.enumerable, configurable }
  },
  setPrototypeOf() {
    return false
  },
  preventExtensions() {
    return false
  },
}

function createDraft(base: Record<PropertyKey, unknown>, parent: DraftState | null): object {
  const array = Array.isArray(base)
  // The proxy's target is an empty stand-in; the state says where the values really are.
  const target = array ? [] : Object.create(Object.getPrototypeOf(base))
  const state: DraftState = { base, copy: null, parent, children: new Map(), array, done: false }
  states.set(target, state)
  const proxy = new Proxy(target, handler)
  proxies.set(proxy, state)
  return proxy
}

function stateOf(value: object): DraftState | undefined {
  return proxies.get(value)
}

function finalizeDraft(state: DraftState): unknown {
  const copy = state.copy
  if (!copy) return state.base
  if (state.done) return copy
  state.done = true
  for (const key of Object.keys(copy)) {
    const value = copy[key]
    const finished = finalize(value)
    if (finished !== value) copy[key] = finished
  }
  return copy
}

// Values that the recipe assigned may hold drafts anywhere inside (a filtered list of tasks, say).
function finalize(value: unknown): unknown {
  if (typeof value !== 'object' || value === null) return value
  const state = stateOf(value)
  if (state) return finalizeDraft(state)
  const record = value as Record<PropertyKey, unknown>
  for (const key of Object.keys(record)) {
    const child = record[key]
    if (typeof child !== 'object' || child === null) continue
    const finished = finalize(child)
    if (finished !== child) record[key] = finished
  }
  return value
}

/** Runs the recipe on a draft of base; the result is base itself when nothing was written. */
export function produce<T extends object>(base: T, recipe: (draft: T) => void): T {
  if (!isDraftable(base)) throw new TypeError('only plain objects and arrays can be drafted')
  const draft = createDraft(base as Record<PropertyKey, unknown>, null)
  recipe(draft as T)
  return finalize(draft) as T
}

// JSON writes a non-finite number as null, and an undefined, function or symbol inside a list as null.
function leafValue(value: unknown): unknown {
  if (typeof value === 'number') return Number.isFinite(value) ? value : null
  return omittedByJson(value) ? null : value
}

function omittedByJson(value: unknown): boolean {
  return value === undefined || typeof value === 'function' || typeof value === 'symbol'
}

/** Whether the two trees have the same compact JSON text; shared subtrees are not walked. */
export function jsonEqual(a: unknown, b: unknown): boolean {
  if (a === b) return true
  if (typeof a !== 'object' || typeof b !== 'object' || a === null || b === null) return leafValue(a) === leafValue(b)
  if (Array.isArray(a) !== Array.isArray(b)) return false
  if (Array.isArray(a)) {
    const other = b as unknown[]
    if (a.length !== other.length) return false
    for (let i = 0; i < a.length; i += 1) {
      if (!jsonEqual(a[i], other[i])) return false
    }
    return true
  }
  const left = a as Record<string, unknown>
  const right = b as Record<string, unknown>
  const leftKeys = Object.keys(left).filter((key) => !omittedByJson(left[key]))
  const rightKeys = Object.keys(right).filter((key) => !omittedByJson(right[key]))
  if (leftKeys.length !== rightKeys.length) return false
  for (let i = 0; i < leftKeys.length; i += 1) {
    if (leftKeys[i] !== rightKeys[i] || !jsonEqual(left[leftKeys[i]], right[rightKeys[i]])) return false
  }
  return true
}
