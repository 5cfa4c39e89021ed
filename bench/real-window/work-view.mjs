// How long the work view takes to reach the screen in the real window, from the click on its entry in the sidebar:
// on one project of 10 tasks and on one project of 2,000 tasks, a few times per fresh start
// of the program, each from the overview. Figures: the click to the page's frame that shows the first card, and, read
// from Xvfb, to the first change and to the settled columns on screen (each read takes ImageMagick 0.3-1 s, so a
// screen figure is an upper bound within one read). Chromium gives the page's own figure for comparison. Animations
// are off. Prints figures; never fails.
//   xvfb-run -a -s "-screen 0 1920x1080x24" node --experimental-websocket bench/real-window/work-view.mjs <build folder> [--rounds N] [--tasks 10|2000]
// VESTRAND_PROGRAM and VESTRAND_DIST name another program or dist/.
import fs from 'node:fs'
import path from 'node:path'
import { runnerImport } from 'vite'
import { sleep } from '../../tests/desktop/support.mjs'
import { startChromium, startProgram } from './programs.mjs'
import { armTimer, openProject, switchView, toScreen, waitFor } from './steps.mjs'
import { figureLine, machineLoad, repo, runFolders } from './report.mjs'

const args = process.argv.slice(2)
const option = (name, fallback) => {
  const at = args.indexOf(name)
  return at >= 0 ? args[at + 1] : fallback
}
const build = path.resolve(args.find((a, i) => !a.startsWith('--') && !args[i - 1]?.startsWith('--')) ?? 'build')
const program = process.env.VESTRAND_PROGRAM ?? path.join(build, 'vestrand')
const rounds = Number(option('--rounds', 3))
const { root, next: dir } = runFolders('work-view')
const say = (text) => console.log(text)
const line = (what, values) => figureLine(what, values, { width: 52, digits: 0, spread: 'max' })

const { module: fixtures } = await runnerImport(path.join(repo, 'bench/real-window/fixtures.ts'))
const still = (text) => {
  const workspace = JSON.parse(text)
  workspace.settings.animations = false
  return JSON.stringify(workspace)
}
const projects = [
  { name: 'one project of 10 tasks', tasks: 10 },
  { name: 'one project of 2,000 tasks', tasks: 2000 },
]
  .filter((entry) => !option('--tasks') || Number(option('--tasks')) === entry.tasks)
  .map((entry) => ({ ...entry, project: 'Stort projekt', text: still(fixtures.oneProjectText(entry.tasks)) }))

async function round(app, out, screen) {
  const box = (size) => ({ x: Math.round(size.width / 2 - 150), y: Math.round(size.height / 2), w: 300, h: 150 })
  for (let i = 0; i < rounds; i++) {
    await switchView(app, 'Overblik', false)
    await waitFor(app, `!document.querySelector('.work-view') && !!document.querySelector('.content-view')`)
    await sleep(1500)
    const finder = `[...document.querySelectorAll('nav[aria-label="Projektets visninger"] button.side-link[aria-label]')].find((b) => b.getAttribute('aria-label') === 'Arbejdsflow')`
    const point = await app.evaluate(`(() => { const r = (${finder}).getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 } })()`)
    const page = await armTimer(app, 'click', '.work-view .work-card')
    const click = () => app.click(point.x, point.y)
    if (screen) {
      const read = await toScreen(app, box(app.size()), click, 60000)
      out.first.push(read.first)
      out.settled.push(read.settled)
    } else await click()
    out.page.push((await page()).frame)
    await sleep(800)
  }
}

let size
for (const entry of projects) {
  say(`\n# ${entry.name} (load ${machineLoad()})`)
  const real = { first: [], settled: [], page: [] }
  const app = await startProgram(program, dir(), entry.text)
  try {
    await openProject(app, entry.project)
    await round(app, real, true)
    size = app.size()
  } finally {
    await app.close()
  }
  const chromium = { page: [] }
  const browser = await startChromium(process.env.VESTRAND_DIST ?? path.join(repo, 'dist'), entry.text, size)
  try {
    await openProject(browser, entry.project)
    await round(browser, chromium, false)
  } finally {
    await browser.close()
  }
  say(line('click to first change on screen · WebKitGTK', real.first))
  say(line('click to the settled columns on screen · WebKitGTK', real.settled))
  say(line("click to the page's frame with cards · WebKitGTK", real.page))
  say(line("click to the page's frame with cards · Chromium", chromium.page))
}
say(`\nload after: ${machineLoad()}`)
fs.rmSync(root, { recursive: true, force: true })
