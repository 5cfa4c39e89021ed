/** The host's limit on a stored workspace text, in UTF-8 bytes; exactly this many still pass. */
export const maxWorkspaceBytes = 50_000_000

export const tooLargeMessage = 'Data overstiger 50 MB'
export const loneSurrogateMessage = 'Teksten indeholder et halvt tegn'

export interface StoredTextIssue {
  code: 'custom'
  path: (string | number)[]
  message: string
}

/** Thrown when the host would refuse a workspace text; its text is the issue list, as a validation error's is. */
export class StoredTextError extends Error {
  readonly issues: StoredTextIssue[]

  constructor(issues: StoredTextIssue[]) {
    super(JSON.stringify(issues, null, 2))
    this.name = 'StoredTextError'
    this.issues = issues
  }

  override toString(): string {
    return this.message
  }
}

/** Whether `text` holds half of a surrogate pair, which no UTF-8 text can hold: the host refuses it in any key or value. */
export function hasLoneSurrogate(text: string): boolean {
  return !text.isWellFormed()
}

/** Whether compact JSON from `JSON.stringify` may hold a lone surrogate: it escapes exactly those, as \ud800 to \udfff. */
export function escapesLoneSurrogate(json: string): boolean {
  return json.includes('\\ud')
}

// Another writer may escape any character, pairs and upper case included.
const SURROGATE_ESCAPE = /\\u[dD][89a-fA-F]/

/** The UTF-8 length of a text; a lone surrogate counts as the three bytes of its replacement character. */
export function utf8Length(text: string): number {
  let bytes = text.length
  for (let i = 0; i < text.length; i += 1) {
    const unit = text.charCodeAt(i)
    if (unit < 0x80) continue
    if (unit < 0x800) {
      bytes += 1
    } else if (unit >= 0xd800 && unit <= 0xdbff && i + 1 < text.length && (text.charCodeAt(i + 1) & 0xfc00) === 0xdc00) {
      bytes += 2 // four bytes for the two units of a pair
      i += 1
    } else {
      bytes += 2
    }
  }
  return bytes
}

function exceedsLimit(text: string): boolean {
  // A UTF-16 unit takes one to three UTF-8 bytes, so most texts are decided by their length alone.
  if (text.length > maxWorkspaceBytes) return true
  if (text.length * 3 <= maxWorkspaceBytes) return false
  return utf8Length(text) > maxWorkspaceBytes
}

function collectLoneSurrogates(value: unknown, path: (string | number)[], issues: StoredTextIssue[]): void {
  if (typeof value === 'string') {
    if (hasLoneSurrogate(value)) issues.push({ code: 'custom', path: [...path], message: loneSurrogateMessage })
  } else if (Array.isArray(value)) {
    value.forEach((item, index) => collectLoneSurrogates(item, [...path, index], issues))
  } else if (typeof value === 'object' && value !== null) {
    for (const [key, item] of Object.entries(value)) {
      if (hasLoneSurrogate(key)) issues.push({ code: 'custom', path: [...path, key], message: loneSurrogateMessage })
      collectLoneSurrogates(item, [...path, key], issues)
    }
  }
}

/**
 * What the host would refuse in `text`, the serialised form of `workspace`: a lone surrogate anywhere (the serialiser
 * writes it as an escape that no UTF-8 text can hold) and a text over the size limit. Empty when the host accepts.
 */
export function storedTextIssues(workspace: unknown, text: string, loneSurrogate = escapesLoneSurrogate(text)): StoredTextIssue[] {
  const issues: StoredTextIssue[] = []
  if (loneSurrogate) collectLoneSurrogates(workspace, [], issues)
  if (exceedsLimit(text)) issues.push({ code: 'custom', path: [], message: tooLargeMessage })
  return issues
}

/** Throws a `StoredTextError` when the host would refuse `text`, the serialised form of `workspace`. */
export function assertStorable(workspace: unknown, text: string, loneSurrogate?: boolean): void {
  const issues = storedTextIssues(workspace, text, loneSurrogate)
  if (issues.length > 0) throw new StoredTextError(issues)
}

/**
 * Throws a `StoredTextError` when `value`, read from the JSON `text` of any writer, holds a lone surrogate anywhere, keys
 * included: the host refuses such a text, so a stored workspace or a project file with one is refused as a whole.
 */
export function assertReadable(value: unknown, text: string): void {
  // Most texts hold neither a raw half nor a surrogate escape, and then the value holds no lone surrogate.
  if (text.isWellFormed() && !SURROGATE_ESCAPE.test(text)) return
  const issues: StoredTextIssue[] = []
  collectLoneSurrogates(value, [], issues)
  if (issues.length > 0) throw new StoredTextError(issues)
}
