import { escapesLoneSurrogate } from '../model/stored-text'

// The saved text of a workspace, put together from the texts of its projects and of their lists. Each text is kept by
// object identity from one serialisation to the next, so a save after an edit serialises only the records the edit
// replaced. The result is always the text JSON.stringify gives for the whole workspace. Texts are joined with `+`,
// which links them rather than copying them; the one copy is made when the text is written.

interface Kept {
  text: string
  // Whether the text holds a lone surrogate's escape; found as each piece is built, so a joined text is never scanned.
  loneSurrogate: boolean
}

type Texts = Map<object, Kept>

export type SavedText = Kept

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

// As JSON.stringify writes a record: keys in their own order, those whose value has no text left out.
function recordText(record: Record<string, unknown>, valueText: (key: string, value: unknown) => Kept | undefined): Kept {
  let text = '{'
  let loneSurrogate = false
  let first = true
  for (const key of Object.keys(record)) {
    const part = valueText(key, record[key])
    if (part === undefined) continue
    const name = JSON.stringify(key)
    text += first ? name : ',' + name
    text += ':'
    text += part.text
    loneSurrogate ||= part.loneSurrogate || escapesLoneSurrogate(name)
    first = false
  }
  return { text: text + '}', loneSurrogate }
}

function plain(value: unknown): Kept | undefined {
  const text = JSON.stringify(value)
  return text === undefined ? undefined : { text, loneSurrogate: escapesLoneSurrogate(text) }
}

/** The compact JSON text of the workspace, equal to `JSON.stringify(workspace)`; throws where that throws. */
export function workspaceText(workspace: unknown): string {
  return savedText(workspace).text
}

/** `workspaceText`, with whether the text holds a lone surrogate, found without scanning the joined text. */
export function savedText(workspace: unknown): SavedText {
  if (!isRecord(workspace)) return plain(workspace) ?? { text: JSON.stringify(workspace), loneSurrogate: false }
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
      let text = '['
      let loneSurrogate = false
      for (let i = 0; i < list.length; i += 1) {
        if (i > 0) text += ','
        const part = elementText(list[i])
        text += part.text
        loneSurrogate ||= part.loneSurrogate
      }
      return { text: text + ']', loneSurrogate }
    })
  const elementText = (value: unknown): Kept =>
    isRecord(value) ? cached(value, () => plain(value)!) : (plain(value) ?? { text: 'null', loneSurrogate: false })
  const projectText = (project: unknown): Kept => {
    if (!isRecord(project)) return plain(project) ?? { text: 'null', loneSurrogate: false }
    return cached(project, () => recordText(project, (_key, value) => (Array.isArray(value) ? listText(value, elementText) : plain(value))))
  }
  const result = recordText(workspace, (key, value) =>
    key === 'projects' && Array.isArray(value) ? listText(value, projectText) : plain(value),
  )
  kept = texts
  return result
}
