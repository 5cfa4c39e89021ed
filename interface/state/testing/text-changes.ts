import type { BridgeCall } from './fake-bridge'

export interface SentChange {
  base: string
  from: number
  to: number
  size: number
  text: string
}

const encoder = new TextEncoder()
// A change that splits a character gives bytes that are no UTF-8 text: fatal, rather than replaced.
const decoder = new TextDecoder('utf-8', { fatal: true })

/** The UTF-8 bytes of `base` with `[from, to)` replaced by those of `text`, read back as text. */
export function applyChange(base: string, change: { from: number; to: number; text: string }): string {
  const bytes = encoder.encode(base)
  if (!(change.from >= 0 && change.from <= change.to && change.to <= bytes.length)) {
    throw new Error(`change [${change.from}, ${change.to}) outside a text of ${bytes.length} bytes`)
  }
  const inserted = encoder.encode(change.text)
  const out = new Uint8Array(change.from + inserted.length + bytes.length - change.to)
  out.set(bytes.subarray(0, change.from))
  out.set(inserted, change.from)
  out.set(bytes.subarray(change.to), change.from + inserted.length)
  return decoder.decode(out)
}

/**
 * The whole text each `save_workspace` call stands for, in call order: a change is applied to the text of the save
 * it names as its base, whatever that save's outcome, and its `size` is checked.
 */
export function sentTexts(calls: readonly BridgeCall[]): string[] {
  const bySerial = new Map<string, string>()
  const texts: string[] = []
  for (const { command, args } of calls) {
    if (command !== 'save_workspace') continue
    let text: string
    if (typeof args.data === 'string') {
      text = args.data
    } else {
      const change = args.change as SentChange
      const base = bySerial.get(change.base)
      if (base === undefined) throw new Error(`no save ${change.base} to change`)
      text = applyChange(base, change)
      if (encoder.encode(text).length !== change.size) throw new Error(`size ${change.size} is not that of the text`)
    }
    bySerial.set(String(args.serial), text)
    texts.push(text)
  }
  return texts
}
