// Copy-on-write editing of plain JSON trees, through immer: only the objects a recipe writes to (and their
// ancestors) are copied, so an edit of one task shares every untouched subtree with the snapshot before it.
import { Immer } from 'immer'

// Snapshots stay unfrozen: callers keep handing the store plain objects they built and may still touch.
const immer = new Immer({ autoFreeze: false })

/** Runs the recipe on a draft of base; the result is base itself when nothing was written. */
export function produce<T extends object>(base: T, recipe: (draft: T) => void): T {
  // A recipe's return value is ignored; immer would take it as the result.
  return immer.produce(base, (draft) => {
    recipe(draft as T)
  })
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
