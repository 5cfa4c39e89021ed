// A key typed in the task panel's description makes WebKit repaint and composite only the text it changed. WebKit
// draws each frame's damaged area in red when WEBKIT_SHOW_DAMAGE is set; after a key, the description's line must be
// red and nothing of the panel above the description: a wider area costs its paint and composite on every key, which
// in software rendering is most of a keystroke's CPU.
//   node --experimental-websocket key_damage_e2e.mjs <real program>
// Runs under xvfb-run (registered by real_interface.cmake); the program must embed a current dist/.
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { runnerImport } from 'vite'
import { startProgram } from '../../bench/real-window/programs.mjs'
import { cardId, openDescription, openProject, waitFor } from '../../bench/real-window/steps.mjs'
import { check, finish, removeAll, sleep } from './support.mjs'

const [program] = process.argv.slice(2)
if (!program) {
  console.error('usage: node --experimental-websocket key_damage_e2e.mjs <real program>')
  process.exit(2)
}
const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..')
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-key-damage-'))
const description = 'textarea[placeholder="Hvad skal der ske?"]'

const { module: fixtures } = await runnerImport(path.join(repo, 'bench/real-window/fixtures.ts'))
const workspace = JSON.parse(fixtures.workspaceTexts().small)
workspace.settings.animations = false
process.env.WEBKIT_SHOW_DAMAGE = '1'

/** The damage overlay's red, told apart from the panel's own reds (its close button's is darker). */
const isDamage = (r, g, b) => r >= 240 && g >= 25 && g <= 90 && Math.abs(g - b) <= 12

/** Counts damage-red pixels in each row of a screen rectangle. */
function redRows(box) {
  const width = Math.round(box.width)
  const height = Math.round(box.height)
  const pixels = execFileSync('import', ['-window', 'root', '-crop', `${width}x${height}+${Math.round(box.x)}+${Math.round(box.y)}`, '-depth', '8', 'rgb:-'], {
    maxBuffer: 64 * 1024 * 1024,
  })
  const rows = new Array(height).fill(0)
  for (let i = 0; i + 2 < pixels.length; i += 3) {
    if (isDamage(pixels[i], pixels[i + 1], pixels[i + 2])) rows[Math.floor(i / 3 / width)] += 1
  }
  return rows
}

const app = await startProgram(program, path.join(root, 'run'), JSON.stringify(workspace))
try {
  await openProject(app, 'Harness-projekt', 180000)
  await openDescription(app, await cardId(app))
  const origin = Object.fromEntries(
    execFileSync('xdotool', ['search', '--onlyvisible', '--name', '^Vestrand$', 'getwindowgeometry', '--shell'], { encoding: 'utf8' })
      .trim()
      .split('\n')
      .map((line) => line.split('='))
      .map(([k, v]) => [k, Number(v)]),
  )
  const boxes = await app.evaluate(`(() => {
    const panel = document.querySelector('.task-sheet').getBoundingClientRect()
    const field = document.querySelector('${description}').getBoundingClientRect()
    return { panel: { x: panel.left, y: panel.top, width: panel.width, height: panel.height }, field: { x: field.left, y: field.top, width: field.width, height: field.height } }
  })()`)
  const onScreen = (box) => ({ ...box, x: box.x + origin.X, y: box.y + origin.Y })
  // The panel from its top down to just above the description, and the description itself.
  const above = onScreen({ ...boxes.panel, height: boxes.field.y - boxes.panel.y - 4 })
  const field = onScreen(boxes.field)
  const typed = () => app.evaluate(`document.querySelector('${description}').value.length`)
  let seen = false
  let widest = 0
  // The red shows until the next frame (the caret's, soon after), so the screen is read at once and a few times over;
  // on a busy machine a key's frame may be missed, so a few keys are tried.
  for (let key = 0; key < 7 && !seen; key++) {
    // Each key starts from a frame that damaged nothing above the description.
    const quiet = Date.now() + 30000
    while (redRows(above).some((n) => n > 0) && Date.now() < quiet) await sleep(100)
    const before = await typed()
    await app.key('x')
    for (let look = 0; look < 6; look++) {
      const aboveRed = redRows(above).reduce((sum, n) => sum + n, 0)
      const lineRed = Math.max(...redRows(field))
      // The first key after the panel opens may still show the opening's frame: it only readies the field.
      if (key === 0) continue
      widest = Math.max(widest, aboveRed)
      seen ||= lineRed >= field.width / 2
    }
    await waitFor(app, `document.querySelector('${description}').value.length > ${before}`, 120000)
    await sleep(600)
  }
  check(seen, 'a key shows the description line it changed as damaged')
  check(widest === 0, 'and nothing of the panel above the description', `${widest} damaged pixels above it`)
} finally {
  await app.close()
  removeAll(root)
}
finish('key damage')
