// The saved text of a workspace, put together from the texts of its projects and of their lists. Each text is kept by
// object identity from one serialisation to the next, so a save after an edit serialises only the records the edit
// replaced. The result is always the text JSON.stringify gives for the whole workspace. Texts are joined with `+`,
// which links them rather than copying them; the one copy is made when the text is written.

type Texts = Map<object, string>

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
function recordText(record: Record<string, unknown>, valueText: (key: string, value: unknown) => string | undefined): string {
  let text = '{'
  let first = true
  for (const key of Object.keys(record)) {
    const part = valueText(key, record[key])
    if (part === undefined) continue
    text += first ? JSON.stringify(key) : ',' + JSON.stringify(key)
    text += ':'
    text += part
    first = false
  }
  return text + '}'
}

/** The compact JSON text of the workspace, equal to `JSON.stringify(workspace)`; throws where that throws. */
export function workspaceText(workspace: unknown): string {
  if (!isRecord(workspace)) return JSON.stringify(workspace)
  const texts: Texts = new Map()
  const cached = (value: object, build: () => string) => {
    let text = texts.get(value) ?? kept.get(value)
    if (text === undefined) text = build()
    texts.set(value, text)
    return text
  }
  const projectText = (project: unknown): string => {
    if (!isRecord(project)) return JSON.stringify(project) ?? 'null'
    return cached(project, () =>
      recordText(project, (_key, value) => (Array.isArray(value) ? cached(value, () => JSON.stringify(value)) : JSON.stringify(value))),
    )
  }
  const text = recordText(workspace, (key, value) => {
    if (key !== 'projects' || !Array.isArray(value)) return JSON.stringify(value)
    let list = '['
    for (let i = 0; i < value.length; i += 1) {
      if (i > 0) list += ','
      list += projectText(value[i])
    }
    return list + ']'
  })
  kept = texts
  return text
}
