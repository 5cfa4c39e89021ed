// Typing in dialogs in the real window beside Chromium: "Dit navn" in the settings, a new project's name and the
// palette's search, each key timed to its painted frame, CPU per key, and each dialog's opening. Prints figures
// (min, median, with the machine's load); never fails on a time.
//   xvfb-run -a -s "-screen 0 1920x1080x24" node --experimental-websocket bench/real-window/dialog-typing.mjs <build folder> [--paint] [--renders]
// VESTRAND_PROGRAM and VESTRAND_DIST name another program or dist/ to compare against.
// --paint adds, for the real program, the rectangles WebKit paints while keys are typed (its inspector's timeline);
// --renders adds, for Chromium, which components render and which elements outside the dialog change per key.
import fs from 'node:fs'
import path from 'node:path'
import { runnerImport } from 'vite'
import { sleep } from '../../tests/desktop/support.mjs'
import { startChromium, startProgram } from './programs.mjs'
import { byText, bySelector, clickOn, cpuPerKey, frames, keystrokes, timed, waitFor } from './steps.mjs'
import { figureLine, machineLoad, repo, runFolders } from './report.mjs'

const args = process.argv.slice(2)
const build = path.resolve(args.find((a) => !a.startsWith('--')) ?? 'build')
const program = process.env.VESTRAND_PROGRAM ?? path.join(build, 'vestrand')
const { root, next: dir } = runFolders('dialog-typing')
const say = (text) => console.log(text)
const line = (what, values) => figureLine(what, values, { width: 46 })

const { module: fixtures } = await runnerImport(path.join(repo, 'bench/real-window/fixtures.ts'))
const workspace = JSON.parse(fixtures.workspaceTexts().small)
workspace.settings.animations = false
const text = JSON.stringify(workspace)

const dialog = '[role="dialog"]'
// Each dialog: how it opens (timed to the frame that shows it), the field typed into, the letters typed.
const dialogs = [
  {
    name: 'settings, "Dit navn"',
    open: (app) => clickOn(app, byText('button.side-link', 'Indstillinger')),
    ready: dialog,
    field: 'input[aria-label="Dit navn"]',
    letters: 'abcdefghij',
  },
  {
    name: 'new project, "Projektnavn"',
    open: (app) => clickOn(app, bySelector('button.create-project')),
    ready: dialog,
    field: 'input[placeholder="Hvad vil du skabe?"]',
    letters: 'abcdefghij',
  },
  {
    name: 'palette, search',
    open: (app) => app.key('ctrl+k'),
    opener: 'keydown',
    ready: '[data-slot="command-input"]',
    field: '[data-slot="command-input"]',
    letters: 'projekt',
  },
]

// Counts, per key, the components React renders (through the developer-tools hook React reports its commits to)
// and the elements outside any dialog whose content or attributes change.
const renderCounter = () => {
  window.__renders = {}
  const nameOf = (type) => type.displayName || type.name || type.render?.displayName || type.render?.name || 'anonymous'
  const walk = (fiber) => {
    const type = fiber.type
    // Flag 1 marks a component that ran in this commit; a subtree whose children are the previous ones did not.
    if (type && (typeof type === 'function' || typeof type.render === 'function') && fiber.flags & 1) {
      const name = nameOf(type)
      window.__renders[name] = (window.__renders[name] ?? 0) + 1
    }
    if (fiber.alternate && fiber.child === fiber.alternate.child) return
    for (let child = fiber.child; child; child = child.sibling) walk(child)
  }
  window.__REACT_DEVTOOLS_GLOBAL_HOOK__ = {
    supportsFiber: true,
    renderers: new Map(),
    inject: () => 1,
    onCommitFiberRoot: (_id, root) => walk(root.current),
    onCommitFiberUnmount() {},
    onPostCommitFiberRoot() {},
    checkDCE() {},
  }
  window.__changed = new Set()
  const observe = () =>
    new MutationObserver((records) => {
      for (const record of records) {
        const target = record.target.nodeType === 1 ? record.target : record.target.parentElement
        if (!target || target.closest('[role="dialog"], [data-slot="dialog-overlay"]')) continue
        window.__changed.add(`${target.tagName.toLowerCase()}${target.className && typeof target.className === 'string' ? '.' + target.className.split(' ')[0] : ''}`)
      }
    }).observe(document.body, { subtree: true, childList: true, characterData: true, attributes: true })
  if (document.body) observe()
  else addEventListener('DOMContentLoaded', observe)
}

async function typeIn(app, entry, out, extra) {
  const opened = await timed(app, entry.opener ?? 'click', () => entry.open(app), entry.ready)
  out.open.push(opened.frame)
  await waitFor(app, `!!document.querySelector('${entry.field}')`)
  await sleep(600)
  await clickOn(app, bySelector(entry.field))
  await waitFor(app, `document.activeElement === document.querySelector('${entry.field}')`)
  await sleep(300)
  if (extra) await extra(entry, out)
  const keys = await keystrokes(app, 12, 150, entry.letters)
  out.key.push(...keys.map((k) => k.frame))
  out.script.push(...keys.map((k) => k.script))
  out.cpu.push(await cpuPerKey(app, 12, 150, entry.letters))
  // Clears what was typed, so a later round starts alike (the name holds at most 60 characters).
  await app.key('ctrl+a')
  await app.key('Delete')
  await sleep(300)
  await app.key('Escape')
  await waitFor(app, `!document.querySelector('${entry.ready}')`)
  await sleep(800)
}

async function renders(app, entry, out) {
  const perKey = []
  for (let i = 0; i < 4; i++) {
    await app.evaluate('(window.__renders = {}, window.__changed = new Set(), true)')
    await app.key(entry.letters[i])
    await frames(app)
    await sleep(200)
    perKey.push(await app.evaluate('({ renders: window.__renders, changed: [...window.__changed] })'))
  }
  const last = perKey.at(-1)
  const total = Object.values(last.renders).reduce((a, b) => a + b, 0)
  const top = Object.entries(last.renders).sort((a, b) => b[1] - a[1]).slice(0, 14).map(([n, c]) => `${n}×${c}`).join(' ')
  out.notes.push(`  renders per key: ${total} components: ${top}`)
  out.notes.push(`  changed outside the dialog: ${last.changed.join(' ') || 'nothing'}`)
}

// What WebKit paints over five keys (each rectangle with its count), from its inspector's timeline.
async function paints(app, entry, out) {
  const records = []
  const off = app.inspector.onEvent((m) => {
    if (m.method === 'Timeline.eventRecorded') records.push(m.params.record)
  })
  await app.inspector.send('Timeline.enable', {})
  await app.inspector.send('Timeline.start', { maxCallStackDepth: 0 })
  await keystrokes(app, 5, 250, entry.letters)
  await sleep(400)
  await app.inspector.send('Timeline.stop', {})
  off()
  const rects = new Map()
  const walk = (record) => {
    if (record.type === 'Paint' && record.data?.clip) {
      const q = record.data.clip
      const rect = `${Math.round(q[4] - q[0])}x${Math.round(q[5] - q[1])}@${Math.round(q[0])},${Math.round(q[1])}`
      rects.set(rect, (rects.get(rect) ?? 0) + 1)
    }
    for (const child of record.children ?? []) walk(child)
  }
  for (const record of records) walk(record)
  out.notes.push(`  paint rectangles over 5 keys: ${[...rects].map(([r, n]) => `${r}×${n}`).join(' ') || 'none'}`)
}

async function run(app, extra) {
  const results = []
  await waitFor(app, `!!document.querySelector('.project-open')`)
  await sleep(1500)
  for (const entry of dialogs) {
    const out = { open: [], key: [], script: [], cpu: [], notes: [] }
    for (let round = 0; round < 2; round++) await typeIn(app, entry, out, round === 0 ? extra : null)
    results.push([entry, out])
  }
  return results
}

say(`# typing in dialogs over the dashboard, one project of three tasks (load ${machineLoad()})`)
const all = []
const real = await startProgram(program, dir(), text)
let size
try {
  all.push([real.name, await run(real, args.includes('--paint') ? (entry, out) => paints(real, entry, out) : null)])
  size = real.size()
} finally {
  await real.close()
}
const chromium = await startChromium(process.env.VESTRAND_DIST ?? path.join(repo, 'dist'), text, size)
try {
  let extra = null
  if (args.includes('--renders')) {
    await chromium.page.addInitScript(renderCounter)
    await chromium.page.reload()
    extra = (entry, out) => renders(chromium, entry, out)
  }
  all.push([chromium.name, await run(chromium, extra)])
} finally {
  await chromium.close()
}
for (const [index, entry] of dialogs.entries()) {
  say(`\n## ${entry.name}`)
  for (const [name, results] of all) {
    const out = results[index][1]
    const who = name.split(' ')[0]
    say(line(`key to painted frame · ${who}`, out.key))
    say(line(`  of which script (input event) · ${who}`, out.script))
    say(line(`CPU per key, all processes · ${who}`, out.cpu))
    say(line(`opening to painted frame · ${who}`, out.open))
    for (const note of out.notes) say(note)
  }
}
say(`\nload after: ${machineLoad()}`)
fs.rmSync(root, { recursive: true, force: true })
