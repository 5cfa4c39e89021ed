// How long a dialog takes to reach the screen in the real window: the settings dialog ("Indstillinger" in the
// sidebar) and a card's task panel, each opened twice per fresh start of the program. The screen is read from Xvfb
// (a small rectangle of the window, over and over from the click on) and the figures are the first read that differs
// from the screen before the click and the first that shows the opened dialog as it finally stands. Each read takes
// ImageMagick 0.3-1 s, so a figure on the screen is an upper bound within one read's time. Chromium gives
// the page's own figure (click to the painted frame inside the page) for comparison. Prints figures; never fails.
//   xvfb-run -a -s "-screen 0 1920x1080x24" node --experimental-websocket bench/real-window/dialog-opening.mjs <build folder> [--starts N] [--still]
// --still opens with the animations setting off. VESTRAND_PROGRAM and VESTRAND_DIST name another program or dist/.
import fs from 'node:fs'
import path from 'node:path'
import { runnerImport } from 'vite'
import { sleep } from '../../tests/desktop/support.mjs'
import { startChromium, startProgram } from './programs.mjs'
import { armTimer, byText, cardId, grip, openProject, toScreen, untilGone, waitFor } from './steps.mjs'
import { figureLine, machineLoad, repo, runFolders } from './report.mjs'

const args = process.argv.slice(2)
const option = (name, fallback) => {
  const at = args.indexOf(name)
  return at >= 0 ? args[at + 1] : fallback
}
const build = path.resolve(args.find((a, i) => !a.startsWith('--') && !args[i - 1]?.startsWith('--starts')) ?? 'build')
const program = process.env.VESTRAND_PROGRAM ?? path.join(build, 'vestrand')
const starts = Number(option('--starts', 3))
const { root, next: dir } = runFolders('dialog-opening')
const say = (text) => console.log(text)
const line = (what, values) => figureLine(what, values, { width: 52, digits: 0, spread: 'max' })

const { module: fixtures } = await runnerImport(path.join(repo, 'bench/real-window/fixtures.ts'))
const workspace = JSON.parse(fixtures.workspaceTexts().small)
workspace.settings.animations = !args.includes('--still')
const text = JSON.stringify(workspace)

const entries = [
  {
    name: 'settings dialog',
    ready: '[role="dialog"]',
    box: (size) => ({ x: Math.round(size.width / 2 - 150), y: Math.round(size.height / 2 - 50), w: 300, h: 100 }),
    open: (app) => app.evaluate(`(() => { const r = (${byText('button.side-link', 'Indstillinger')}).getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 } })()`),
    close: async (app) => {
      await app.key('Escape')
      await waitFor(app, `!document.querySelector('[role="dialog"]')`)
    },
  },
  {
    name: 'task panel (a card)',
    ready: '[data-slot="sheet-content"]',
    box: (size) => ({ x: size.width - 260, y: Math.round(size.height / 2 - 50), w: 200, h: 100 }),
    before: async (app) => {
      if (!(await app.evaluate(`!!document.querySelector('.react-flow__node-task')`))) await openProject(app, await app.evaluate(`document.querySelector('.project-open .project-title').textContent.trim()`))
    },
    open: async (app) => grip(app, await cardId(app)),
    close: async (app) => {
      await app.key('Escape')
      await waitFor(app, `!document.querySelector('[data-slot="sheet-content"]')`)
    },
  },
]

async function round(app, entry, out, screen) {
  if (entry.before) await entry.before(app)
  await sleep(1500)
  const point = await entry.open(app)
  const box = entry.box(app.size())
  for (let opening = 0; opening < 2; opening++) {
    const page = await armTimer(app, 'click', entry.ready)
    const click = () => app.click(point.x, point.y)
    let shown = null
    if (screen) {
      const read = await toScreen(app, box, click)
      out[opening].first.push(read.first)
      out[opening].settled.push(read.settled)
      shown = read.shown
    } else await click()
    out[opening].page.push((await page()).frame)
    await sleep(800)
    await entry.close(app)
    // The next opening starts from a screen that shows the dialog closed; software GL may take seconds to get there.
    if (shown) await untilGone(app, box, shown)
    await sleep(1500)
  }
}

const fresh = () => [0, 1].map(() => ({ first: [], settled: [], page: [] }))
const figures = { real: entries.map(fresh), chromium: entries.map(fresh) }
say(`# a dialog's opening to the screen, animations ${args.includes('--still') ? 'off' : 'on'}, ${starts} fresh starts (load ${machineLoad()})`)
let size
for (let start = 0; start < starts; start++) {
  // Each entry on its own fresh program, so each opening counted as the first is the first of its session.
  for (const [index, entry] of entries.entries()) {
    const app = await startProgram(program, dir(), text)
    try {
      await waitFor(app, `!!document.querySelector('.project-open')`)
      await round(app, entry, figures.real[index], true)
      size = app.size()
    } finally {
      await app.close()
    }
  }
}
const chromium = await startChromium(process.env.VESTRAND_DIST ?? path.join(repo, 'dist'), text, size)
try {
  for (const [index, entry] of entries.entries()) {
    await chromium.page.reload()
    await waitFor(chromium, `!!document.querySelector('.project-open')`)
    await round(chromium, entry, figures.chromium[index], false)
  }
} finally {
  await chromium.close()
}
for (const [index, entry] of entries.entries()) {
  say(`\n## ${entry.name}`)
  for (const [opening, label] of ['first', 'second'].entries()) {
    const real = figures.real[index][opening]
    say(line(`${label} opening, click to first change on screen`, real.first))
    say(line(`${label} opening, click to the settled dialog on screen`, real.settled))
    say(line(`${label} opening, click to the page's frame · WebKitGTK`, real.page))
    say(line(`${label} opening, click to the page's frame · Chromium`, figures.chromium[index][opening].page))
  }
}
say(`\nload after: ${machineLoad()}`)
fs.rmSync(root, { recursive: true, force: true })
