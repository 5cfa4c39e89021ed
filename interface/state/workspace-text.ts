import { escapesLoneSurrogate, utf8Length } from '../model/stored-text'

// The saved text of a workspace, put together from the texts of its projects and of their lists. Each text is kept by
// object identity from one serialisation to the next, so a save after an edit serialises only the records the edit
// replaced. The result is always the text JSON.stringify gives for the whole workspace. Texts are joined with `+`,
// which links them rather than copying them; the one copy is made when the text is written.

/** A piece of a kept text: a kept text itself, or punctuation and small values written out. */
export type TextPart = string | Kept

interface Kept {
  readonly text: string
  // Whether the text holds a lone surrogate's escape; found as each piece is built, so a joined text is never scanned.
  readonly loneSurrogate: boolean
  /** The UTF-8 length of `text`. */
  readonly bytes: number
  /** The pieces whose texts join to `text`, in order; none for a text written in one piece. */
  readonly parts?: readonly TextPart[]
}

type Texts = Map<object, Kept>

export type SavedText = Kept

/** A change of one saved text into another, in UTF-8 bytes: the new text is `old[0, from) + text + old[to, end)`. */
export interface TextChange {
  from: number
  to: number
  text: string
}

// Only the texts of the latest serialisation are kept, so memory holds one workspace's worth however long the undo history.
let kept: Texts = new Map()

function isRecord(value: unknown): value is Record<string, unknown> {
  return (
    typeof value === 'object' &&
    value !== null &&
    !Array.isArray(value) &&
    typeof (value as { toJSON?: unknown }).toJSON !== 'function'
  )
}

function leaf(text: string, loneSurrogate: boolean): Kept {
  return { text, loneSurrogate, bytes: utf8Length(text) }
}

/** Joins kept texts and written-out pieces; adjacent written pieces become one part. */
class Joiner {
  private readonly parts: TextPart[] = []
  private text = ''
  private bytes = 0
  private loneSurrogate = false
  private pending = ''

  write(text: string, loneSurrogate: boolean): void {
    this.pending += text
    this.loneSurrogate ||= loneSurrogate
  }

  keep(part: Kept): void {
    this.flush()
    this.parts.push(part)
    this.text += part.text
    this.bytes += part.bytes
    this.loneSurrogate ||= part.loneSurrogate
  }

  done(): Kept {
    this.flush()
    return { text: this.text, loneSurrogate: this.loneSurrogate, bytes: this.bytes, parts: this.parts }
  }

  private flush(): void {
    if (this.pending === '') return
    this.parts.push(this.pending)
    this.text += this.pending
    this.bytes += utf8Length(this.pending)
    this.pending = ''
  }
}

// As JSON.stringify writes a record: keys in their own order, those whose value has no text left out. Lists among
// the values stay parts of their own; other values are written out.
function recordText(record: Record<string, unknown>, valueText: (key: string, value: unknown) => Kept | undefined): Kept {
  const joiner = new Joiner()
  joiner.write('{', false)
  let first = true
  for (const key of Object.keys(record)) {
    const part = valueText(key, record[key])
    if (part === undefined) continue
    const name = JSON.stringify(key)
    joiner.write((first ? name : ',' + name) + ':', escapesLoneSurrogate(name))
    if (part.parts) joiner.keep(part)
    else joiner.write(part.text, part.loneSurrogate)
    first = false
  }
  joiner.write('}', false)
  return joiner.done()
}

function plain(value: unknown): Kept | undefined {
  const text = JSON.stringify(value)
  return text === undefined ? undefined : leaf(text, escapesLoneSurrogate(text))
}

/** The compact JSON text of the workspace, equal to `JSON.stringify(workspace)`; throws where that throws. */
export function workspaceText(workspace: unknown): string {
  return savedText(workspace).text
}

/** `workspaceText`, with whether the text holds a lone surrogate, found without scanning the joined text, and its parts. */
export function savedText(workspace: unknown): SavedText {
  if (!isRecord(workspace)) return plain(workspace) ?? leaf(JSON.stringify(workspace), false)
  const texts: Texts = new Map()
  const cached = (value: object, build: () => Kept) => {
    let entry = texts.get(value) ?? kept.get(value)
    if (entry === undefined) entry = build()
    texts.set(value, entry)
    return entry
  }
  // A list's text is its elements' texts joined; records among them are kept one by one, so an edit of one task
  // serialises that task, not its whole list.
  const listText = (list: unknown[], elementText: (value: unknown) => Kept): Kept =>
    cached(list, () => {
      const joiner = new Joiner()
      joiner.write('[', false)
      for (let i = 0; i < list.length; i += 1) {
        if (i > 0) joiner.write(',', false)
        joiner.keep(elementText(list[i]))
      }
      joiner.write(']', false)
      return joiner.done()
    })
  const elementText = (value: unknown): Kept =>
    isRecord(value) ? cached(value, () => plain(value)!) : (plain(value) ?? leaf('null', false))
  const projectText = (project: unknown): Kept => {
    if (!isRecord(project)) return plain(project) ?? leaf('null', false)
    return cached(project, () => recordText(project, (_key, value) => (Array.isArray(value) ? listText(value, elementText) : plain(value))))
  }
  const result = recordText(workspace, (key, value) =>
    key === 'projects' && Array.isArray(value) ? listText(value, projectText) : plain(value),
  )
  kept = texts
  return result
}

const partBytes = (part: TextPart) => (typeof part === 'string' ? utf8Length(part) : part.bytes)

// Kept texts are never changed, so the same one is the same text; texts written in one piece are compared by value.
function samePart(a: TextPart, b: TextPart): boolean {
  if (a === b) return true
  if (typeof a === 'string' || typeof b === 'string' || a.parts || b.parts) return false
  return a.bytes === b.bytes && a.text === b.text
}

/**
 * The change that turns the text of `held` into that of `next`, in UTF-8 bytes. The parts both share at either end
 * are skipped, and where one part alone differs the search goes on inside it, so the time and the change follow
 * what was edited rather than the size of the workspace.
 */
export function textChange(held: SavedText, next: SavedText): TextChange {
  let before = held
  let after = next
  let offset = 0
  for (;;) {
    if (samePart(before, after)) return { from: offset, to: offset, text: '' }
    if (!before.parts || !after.parts) return { from: offset, to: offset + before.bytes, text: after.text }
    const old = before.parts
    const now = after.parts
    const shorter = Math.min(old.length, now.length)
    let head = 0
    let headBytes = 0
    while (head < shorter && samePart(old[head], now[head])) {
      headBytes += partBytes(old[head])
      head += 1
    }
    let tail = 0
    let tailBytes = 0
    while (tail < shorter - head && samePart(old[old.length - 1 - tail], now[now.length - 1 - tail])) {
      tailBytes += partBytes(old[old.length - 1 - tail])
      tail += 1
    }
    const from = offset + headBytes
    const oldPart = old[head]
    const newPart = now[head]
    if (old.length - head - tail === 1 && now.length - head - tail === 1 && typeof oldPart !== 'string' && typeof newPart !== 'string') {
      before = oldPart
      after = newPart
      offset = from
      continue
    }
    let text = ''
    for (let i = head; i < now.length - tail; i += 1) {
      const part = now[i]
      text += typeof part === 'string' ? part : part.text
    }
    return { from, to: offset + before.bytes - tailBytes, text }
  }
}
