import type { CDPSession, Locator } from 'playwright-core'

export interface Typist {
  /** Starts a new run of input: its first event is made when it is sent. */
  run(): Typist
  /** Types `text` one key after another. */
  type(text: string): Promise<void>
  /** Presses and releases a named key ("Escape", "Enter") or a character. */
  press(key: string): Promise<void>
  /** Clicks the middle of `target` once it is shown. */
  click(target: Locator): Promise<void>
}

const namedKeys: Record<string, { code: string; keyCode: number; text?: string }> = {
  Escape: { code: 'Escape', keyCode: 27 },
  Enter: { code: 'Enter', keyCode: 13, text: '\r' },
  ' ': { code: 'Space', keyCode: 32, text: ' ' },
}

function keyOf(key: string) {
  const named = namedKeys[key]
  if (named) return { key, ...named }
  if (!/^[a-zA-Z]$/.test(key)) throw new Error(`the typist has no key for "${key}"`)
  const upper = key.toUpperCase()
  return { key, code: `Key${upper}`, keyCode: upper.charCodeAt(0), text: key }
}

/**
 * Input made at a quick typist's pace, one event every `paceMs` from the first of a run: each event carries the time
 * it was made, so a loaded machine that hands it to the page late changes nothing the page measures from those times, as
 * with real input, where the system stamps each key when it is struck. A run that waits on the page (a click on
 * something not yet shown) keeps its pace all the same.
 */
export function typist(session: CDPSession, paceMs = 60): Typist {
  let next = 0

  // The time of the next event: never in the future, and no sooner after the last than the pace allows.
  async function stamp(): Promise<number> {
    const at = next === 0 ? Date.now() : next
    while (Date.now() < at) await new Promise((resolve) => setTimeout(resolve, at - Date.now()))
    next = at + paceMs
    return at / 1000
  }

  async function press(name: string) {
    const { key, code, keyCode, text } = keyOf(name)
    const timestamp = await stamp()
    const common = { key, code, windowsVirtualKeyCode: keyCode, nativeVirtualKeyCode: keyCode, timestamp }
    await session.send('Input.dispatchKeyEvent', { type: text ? 'keyDown' : 'rawKeyDown', text, unmodifiedText: text, ...common })
    await session.send('Input.dispatchKeyEvent', { type: 'keyUp', ...common })
  }

  const typist: Typist = {
    run() {
      next = 0
      return typist
    },
    press,
    async type(text) {
      for (const character of text) await press(character)
    },
    async click(target) {
      await target.waitFor()
      const box = await target.boundingBox()
      if (!box) throw new Error('the typist’s click target is not shown')
      const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 }
      const timestamp = await stamp()
      await session.send('Input.dispatchMouseEvent', { type: 'mouseMoved', ...at, timestamp })
      await session.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...at, button: 'left', clickCount: 1, timestamp })
      await session.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...at, button: 'left', clickCount: 1, timestamp })
    },
  }
  return typist
}
