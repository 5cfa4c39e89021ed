// Saves whose text holds a lone surrogate, by each door the page has to the host: the bridge's whole save and change
// save, and a message posted to the host straight. After each, the stored text is read back; the findings and the
// stored text are then saved as one extra key of a last workspace, and the window closes.
import { invoke, platform } from '../../../interface/state/platform'

type Outcome = { ok: true } | { ok: false; error: string }

const outcome = (promise: Promise<unknown>): Promise<Outcome> =>
  promise.then(
    () => ({ ok: true }),
    // A message posted straight is refused with an Error; the bridge hands on the host's text alone.
    (error: unknown) => ({ ok: false, error: error instanceof Error ? error.message : String(error) }),
  )

// A non-ASCII name, so a whole save and a change both carry more than ASCII.
const good = '{"schemaVersion":1,"projects":[{"id":"p1","name":"Plan 🚀","tasks":[],"phases":[],"dependencies":[]}],"settings":{}}'
const name = 'Plan 🚀'
const high = String.fromCharCode(0xd800)
const low = String.fromCharCode(0xdc00)
const utf8 = (text: string) => new TextEncoder().encode(text).length

// The host's message handler, posted to as the bridge does.
const handler = (window as unknown as { webkit: { messageHandlers: Record<string, { postMessage(value: unknown): Promise<unknown> }> } })
  .webkit.messageHandlers.vestrand

let serials = 0
// A whole save the host holds as the base of the next change.
async function base(): Promise<string> {
  serials += 1
  const serial = `base-${serials}`
  await invoke('save_workspace', { data: good, serial })
  return serial
}

// Each door with a name put in place of the project's name; `bytes` is the name's length as the page counts it.
const doors: Record<string, (replacing: string, bytes: number) => Promise<unknown>> = {
  whole: async (replacing) => invoke('save_workspace', { data: good.replace(name, replacing), serial: 'whole' }),
  change: async (replacing, bytes) => {
    const at = utf8(good.slice(0, good.indexOf(name)))
    const change = { base: await base(), from: at, to: at + utf8(name), size: utf8(good) - utf8(name) + bytes, text: replacing }
    return invoke('save_workspace', { change, serial: 'change' })
  },
  message: async (replacing) => handler.postMessage(['save_workspace', '{}', good.replace(name, replacing)]),
}

// Names as the page may hand them over, each with its UTF-8 length as the page counts a lone surrogate (three bytes).
const names: Record<string, [string, number]> = {
  'escaped high surrogate': ['Pl\\ud800an', 10],
  'escaped low surrogate': ['Pl\\udc00an', 10],
  'lone high surrogate': [`Pl${high}an`, 7],
  'lone low surrogate': [`Pl${low}an`, 7],
  'two lone surrogates': [`${low}Pl${high}`, 8],
  // The text up to the surrogate is a whole workspace.
  'lone surrogate after the text': [`${name}","tasks":[],"phases":[],"dependencies":[]}],"settings":{}}${high}`, 0],
}

async function main() {
  const report: Record<string, unknown> = {}
  for (const [door, send] of Object.entries(doors)) {
    for (const [label, [replacing, bytes]] of Object.entries(names)) {
      if (label === 'lone surrogate after the text' && door === 'change') continue
      await base()
      const result = await outcome(send(replacing, bytes))
      const stored = await invoke<string | null>('load_workspace')
      report[`${door}: ${label}`] = { result, unchanged: stored === good }
    }
  }
  // A change whose text holds a pair still saves, by both bridge doors.
  await base()
  report['change: pair'] = { result: await outcome(doors.change('Plan 🚀🚀', utf8('Plan 🚀🚀'))) }
  report['whole: pair'] = { result: await outcome(doors.whole('Plan 🚀🚀🚀', 0)) }
  report.last = await invoke<string | null>('load_workspace')
  document.getElementById('root')!.textContent = JSON.stringify(report, null, 2)
  await invoke('save_workspace', { data: good.replace('"settings":{}', `"settings":{},"probe":${JSON.stringify(report)}`) })
  await platform.destroyWindow()
}

void main()
