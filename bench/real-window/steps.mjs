// The steps the benchmark times and the soak repeats, written once for both drivers of programs.mjs.
import { execFileSync } from 'node:child_process'
import { sleep } from '../../tests/desktop/support.mjs'

// In the page: times from the next event of a type to the frame painted after it (and, for a key, to the end of
// the input event's own work: the script's share). `until` holds the frame back until a new view shows, or until
// an element matching it (a selector) exists.
const probe = `(() => {
  if (window.__bench) return true
  const bench = (window.__bench = { pending: null })
  bench.arm = (type, until) => {
    const old = document.querySelector('.project-view')
    const ready = until === 'new-view'
      ? () => { const views = document.querySelectorAll('.project-view'); return views.length === 1 && views[0] !== old }
      : until ? () => !!document.querySelector(until) : () => true
    bench.pending = new Promise((done) => {
      // An event that never comes (a press that missed) gives no figure rather than a hang.
      const missed = setTimeout(() => done({ frame: NaN, script: NaN, queued: NaN }), 20000)
      // A chord's modifier arrives first as a keydown of its own; the time runs from the key that does the work.
      const modifiers = ['Control', 'Shift', 'Alt', 'Meta']
      const started = (event) => {
        if (type === 'keydown' && modifiers.includes(event.key)) return
        removeEventListener(type, started, { capture: true })
        clearTimeout(missed)
        const start = performance.now()
        const queued = start - event.timeStamp
        let script = NaN
        addEventListener(type === 'keydown' ? 'input' : type, () => { script = performance.now() - start }, { once: true })
        const frame = () => requestAnimationFrame(() => {
          if (!ready()) return frame()
          setTimeout(() => done({ frame: performance.now() - start, script, queued }), 0)
        })
        frame()
      }
      addEventListener(type, started, { capture: true })
    })
    return true
  }
  return true
})()`

export const stats = (values) => {
  const sorted = values.filter(Number.isFinite).sort((a, b) => a - b)
  if (!sorted.length) return { n: 0, min: NaN, median: NaN, p95: NaN }
  const mid = sorted.length >> 1
  return {
    n: sorted.length,
    min: sorted[0],
    median: sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2,
    p95: sorted[Math.min(sorted.length - 1, Math.floor(0.95 * sorted.length))],
  }
}

export async function waitFor(app, expression, ms = 60000) {
  const until = Date.now() + ms
  let failure = null
  while (Date.now() < until) {
    if (
      await app.evaluate(expression).catch((error) => {
        failure = error
        return false
      })
    )
      return true
    await sleep(100)
  }
  throw new Error(`timed out waiting for ${expression}${failure ? ` (the page last answered: ${failure.message})` : ''}`)
}

/** Until the page has drawn what it holds now: two of its frames. */
export const frames = (app) => app.evaluate('new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done(true))))')

/** The centre of the first element that `finder` (an expression giving an element) finds, in page coordinates. */
async function centre(app, finder) {
  // A target below the fold is scrolled into view first: the X pointer only reaches what the window shows.
  const box = await app.evaluate(`(() => {
    const el = ${finder}
    if (!el) return null
    let r = el.getBoundingClientRect()
    if (r.top < 0 || r.left < 0 || r.bottom > innerHeight || r.right > innerWidth) {
      el.scrollIntoView({ block: 'center', inline: 'center', behavior: 'instant' })
      r = el.getBoundingClientRect()
    }
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 }
  })()`)
  if (!box) throw new Error(`nothing found by ${finder}`)
  return box
}

export const byText = (selector, text) => `[...document.querySelectorAll(${JSON.stringify(selector)})].find((el) => el.textContent.includes(${JSON.stringify(text)}))`
export const bySelector = (selector) => `document.querySelector(${JSON.stringify(selector)})`

export async function clickOn(app, finder) {
  const point = await centre(app, finder)
  await app.click(point.x, point.y)
}

/** Arms the page's timer for the next event of `type`; gives a function that waits for its figures. */
export async function armTimer(app, type, until = '') {
  await app.evaluate(probe)
  await app.evaluate(`window.__bench.arm(${JSON.stringify(type)}, ${JSON.stringify(until)})`)
  return () => app.evaluate('window.__bench.pending')
}

export async function timed(app, type, act, until = '') {
  const pending = await armTimer(app, type, until)
  await act()
  return pending()
}

/** From the dashboard into the named project's board. */
export async function openProject(app, name, ms = 600000) {
  // By the exact title: "Projekt 1" is also the start of "Projekt 12".
  const card = `[...document.querySelectorAll('.project-open')].find((el) => el.querySelector('.project-title')?.textContent.trim() === ${JSON.stringify(name)})`
  // A large workspace on a busy machine takes minutes to load and draw: the bench waits, it does not fail on time.
  // A test's small one is given less, so a page that never shows it fails with the reason before the test's time-out.
  await waitFor(app, `!!${card}`, ms)
  await clickOn(app, card)
  await waitFor(app, `!!document.querySelector('.react-flow__node-task')`, ms)
  await frames(app)
  await sleep(300)
}

/** From the intro's first slide on to its name step through the "Fortsæt" buttons; whether the step shows. */
export async function toNameStep(app) {
  const nameStep = `!!document.querySelector('.intro-profile')`
  await waitFor(app, `!!document.querySelector('.intro-screen')`)
  for (let i = 0; i < 6 && !(await app.evaluate(nameStep)); i++) {
    await app.evaluate(`([...document.querySelectorAll('.intro-screen button')].find((b) => b.textContent.trim().startsWith('Fortsæt'))?.click(), true)`)
    await waitFor(app, nameStep, 1500).catch(() => undefined)
  }
  return app.evaluate(nameStep)
}

export async function toDashboard(app) {
  await app.key('Escape')
  await clickOn(app, bySelector('button.side-link[aria-label="Projekter"]'))
  await waitFor(app, `!!document.querySelector('.project-open')`)
  // Drawn, not only put in: a busy WebKit draws seconds later, and a press before that meets the cards' skipped contents.
  await frames(app)
}

// A card wholly inside the middle of the board, away from the panel's side.
const cardInView = `[...document.querySelectorAll('.react-flow__node-task')].find((node) => {
  const box = node.getBoundingClientRect()
  return box.left > 320 && box.top > 200 && box.right < innerWidth - 480 && box.bottom < innerHeight - 120
})`

/** A free spot of the card to press on (not a button, handle or the title). */
export async function grip(app, id) {
  return app.evaluate(`(() => {
    const node = document.querySelector('.react-flow__node-task[data-id="${id}"]')
    const box = node.getBoundingClientRect()
    for (const [fx, fy] of [[0.5, 0.9], [0.05, 0.78], [0.3, 0.9], [0.7, 0.9], [0.5, 0.6]]) {
      const point = { x: box.left + box.width * fx, y: box.top + box.height * fy }
      const hit = document.elementFromPoint(point.x, point.y)
      if (hit && hit.closest('.react-flow__node')?.getAttribute('data-id') === '${id}' && !hit.closest('button, .react-flow__handle, .note-title')) return point
    }
    return { x: box.left + box.width / 2, y: box.top + box.height * 0.9 }
  })()`)
}

export async function cardId(app) {
  const id = await app.evaluate(`(${cardInView})?.dataset.id ?? ''`)
  if (!id) throw new Error('no card in view')
  return id
}

const panelText = 'textarea[placeholder="Hvad skal der ske?"]'

/** Opens the card's task panel and puts the caret at the end of its description. */
export async function openDescription(app, id) {
  const point = await grip(app, id)
  await app.click(point.x, point.y)
  await waitFor(app, `!!document.querySelector('${panelText}')`)
  await sleep(400)
  await clickOn(app, bySelector(panelText))
  await waitFor(app, `document.activeElement === document.querySelector('${panelText}')`)
  await app.key('ctrl+End')
}

/**
 * Types into the focused field, then waits until the field holds every key: a busy page takes keys late, and the
 * next step's click or Escape must not overtake them.
 */
export async function typeAndSettle(app, text, delay, ms = 300000) {
  const before = await app.evaluate(`(window.__typingInto = document.activeElement)?.value?.length ?? -1`)
  if (before < 0) throw new Error('no field has the focus to type into')
  await app.type(text, delay)
  await waitFor(app, `window.__typingInto.value.length >= ${before + text.length}`, ms)
}

/** Keystrokes in the focused description, each timed to its painted frame. */
export async function keystrokes(app, count, pause = 120, letters = 'abcdefghij') {
  const out = []
  for (let i = 0; i < count; i++) {
    out.push(await timed(app, 'keydown', () => app.key(letters[i % letters.length])))
    await sleep(pause)
  }
  return out
}

/**
 * CPU milliseconds per keystroke of every process of the program, less what the same time costs at rest. The keys
 * go in with nothing timed between them, so the figure holds what the program spends, not the probes'.
 */
export async function cpuPerKey(app, count = 20, pause = 120, letters = 'abcdefghij') {
  const total = () => app.processes().reduce((sum, p) => sum + p.cpuMs, 0)
  await sleep(500)
  const restFrom = total()
  const restStart = Date.now()
  await sleep(count * pause + 500)
  const restRate = (total() - restFrom) / (Date.now() - restStart)
  await armTyped(app, count)
  const from = total()
  const started = Date.now()
  await app.type(Array.from({ length: count }, (_, i) => letters[i % letters.length]).join(''), pause)
  await app.evaluate('window.__typed')
  await sleep(500)
  const spent = total() - from - restRate * (Date.now() - started)
  return Math.max(0, spent) / count
}

export async function drops(app, id, count) {
  const dropTimes = []
  const undoTimes = []
  let unmoved = 0
  const place = () => app.evaluate(`document.querySelector('.react-flow__node-task[data-id="${id}"]').style.transform`)
  for (let i = 0; i < count; i++) {
    const before = await place()
    const from = await grip(app, id)
    const dx = i % 2 ? -120 : 120
    const result = await new Promise((resolve, reject) => {
      let armed
      app
        .drag(from, { x: from.x + dx, y: from.y + 10 }, async () => {
          await app.evaluate(probe)
          await app.evaluate(`window.__bench.arm('pointerup', '')`)
          armed = true
        })
        .then(() => (armed ? app.evaluate('window.__bench.pending') : null))
        .then(resolve, reject)
    })
    dropTimes.push(result)
    await sleep(200)
    if ((await place()) === before) unmoved += 1
    undoTimes.push(await timed(app, 'keydown', () => app.key('ctrl+z')))
    await sleep(200)
  }
  return { dropTimes, undoTimes, unmoved }
}

export async function toggles(app, id, count) {
  const out = []
  for (let i = 0; i < count; i++) {
    const point = await centre(app, `document.querySelector('.react-flow__node-task[data-id="${id}"] .note-check')`)
    // The pointer arrives first, as a hand does, so the frame of its hover is not counted as the toggle's.
    await app.move(point.x + 1, point.y)
    await sleep(300)
    out.push(await timed(app, 'click', () => app.click(point.x, point.y)))
    await sleep(200)
  }
  return out
}

const viewButtons = `[...document.querySelectorAll('nav[aria-label="Projektets visninger"] button.side-link[aria-label]')]`

/** The sidebar's view buttons in order: the board first. */
export async function viewLabels(app) {
  return app.evaluate(`${viewButtons}.map((b) => b.getAttribute('aria-label'))`)
}

export async function switchView(app, label, timedSwitch = true) {
  const finder = `${viewButtons}.find((b) => b.getAttribute('aria-label') === ${JSON.stringify(label)})`
  await waitFor(app, `!!${finder}`, 20000)
  if (!timedSwitch) return clickOn(app, finder)
  const point = await centre(app, finder)
  return timed(app, 'click', () => app.click(point.x, point.y), 'new-view')
}

/** CPU share of one core, in per cent, of every process of the program over `ms` at rest. */
export async function idleCpu(app, ms) {
  const total = () => app.processes().reduce((sum, p) => sum + p.cpuMs, 0)
  const from = total()
  const started = Date.now()
  await sleep(ms)
  return ((total() - from) / (Date.now() - started)) * 100
}

export function memory(app) {
  const byName = {}
  for (const p of app.processes()) byName[p.name] = (byName[p.name] ?? 0) + p.rssMb
  return byName
}

/** A rectangle of the screen (window coordinates) as raw pixels. */
export const shot = (app, box) => {
  const g = app.geometry()
  return execFileSync('import', ['-window', 'root', '-crop', `${box.w}x${box.h}+${g.X + box.x}+${g.Y + box.y}`, '-depth', '8', 'rgb:-'], {
    maxBuffer: 1 << 24,
  })
}

/**
 * Clicks, then reads the rectangle until it has stood still for `still` ms after a change (or `ms` pass); gives the
 * time to the first change and to the first read equal to the last one.
 */
export async function toScreen(app, box, click, ms = 12000, still = 1500) {
  const before = shot(app, box)
  const reads = []
  const started = performance.now()
  await click()
  let changedAt = null
  while (performance.now() - started < ms) {
    const pixels = shot(app, box)
    const at = performance.now() - started
    if (!reads.length || !pixels.equals(reads.at(-1).pixels)) reads.push({ at, pixels })
    if (changedAt === null && !pixels.equals(before)) changedAt = at
    if (changedAt !== null && at - reads.at(-1).at > still) break
  }
  const last = reads.at(-1)
  return { first: changedAt ?? NaN, settled: changedAt === null ? NaN : reads.find((r) => r.pixels.equals(last.pixels)).at, shown: last?.pixels ?? before }
}

/** Waits until the rectangle no longer shows `shown` and has stood still for `still` ms: the closing reached the screen. */
export async function untilGone(app, box, shown, ms = 15000, still = 1000) {
  const started = performance.now()
  let last = shot(app, box)
  let since = performance.now()
  while (performance.now() - started < ms) {
    const pixels = shot(app, box)
    if (!pixels.equals(last)) {
      last = pixels
      since = performance.now()
    } else if (!pixels.equals(shown) && performance.now() - since > still) return
  }
}

/** Card drops timed from the release to the change on the X screen (the real program only), each undone after. */
export async function screenDrops(app, id, count) {
  const out = []
  const card = `document.querySelector('.react-flow__node-task[data-id="${id}"]')`
  for (let i = 0; i < count; i++) {
    const from = await grip(app, id)
    const dx = i % 2 ? -120 : 120
    const box = await app.evaluate(`(() => { const r = ${card}.getBoundingClientRect(); return { left: r.left, top: r.top, width: r.width, height: r.height } })()`)
    const region = { x: Math.max(0, Math.min(box.left, box.left + dx) - 30), y: Math.max(0, box.top - 30), width: box.width + Math.abs(dx) + 60, height: box.height + 80 }
    out.push(await app.dragToScreen(from, { x: from.x + dx, y: from.y + 10 }, region))
    await sleep(300)
    await app.key('ctrl+z')
    await sleep(300)
  }
  return out
}

/** Sets `window.__typed` to the time the focused field holds `count` more characters, painted. */
async function armTyped(app, count) {
  await app.evaluate(`(() => {
    const field = document.activeElement
    const want = field.value.length + ${count}
    window.__typed = new Promise((done) => {
      const seen = () => {
        if (field.value.length < want) return
        field.removeEventListener('input', seen)
        requestAnimationFrame(() => setTimeout(() => done(Date.now()), 0))
      }
      field.addEventListener('input', seen)
    })
    return true
  })()`)
}

/** Letters typed evenly over `span` ms into the focused field: ms from the last key sent until the field holds them all, painted. */
export async function burst(app, count = 19, span = 1000) {
  await armTyped(app, count)
  await app.type('abcdefghijklmnopqrstuvwxyz'.slice(0, count), Math.round(span / count))
  const lastKey = Date.now()
  return (await app.evaluate('window.__typed')) - lastKey
}
