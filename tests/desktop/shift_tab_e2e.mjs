// Shift+Tab in the real program, under Xvfb with real X input: X sends it as the keysym ISO_Left_Tab, and the page
// must still read key "Tab" with Shift held, as every browser reports it, so that its own Tab handlers and its
// libraries' see it. An open folder on the dashboard keeps the focus when Shift+Tab walks back through it.
//   node --experimental-websocket shift_tab_e2e.mjs <real program>
// Runs under xvfb-run (registered by real_interface.cmake); the program must embed a current dist/.
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { runnerImport } from 'vite'
import { startProgram } from '../../bench/real-window/programs.mjs'
import { bySelector, clickOn, waitFor } from '../../bench/real-window/steps.mjs'
import { check, finish, removeAll } from './support.mjs'

const [program] = process.argv.slice(2)
if (!program) {
  console.error('usage: node --experimental-websocket shift_tab_e2e.mjs <real program>')
  process.exit(2)
}
const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..')
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-shift-tab-'))

// The workspace's one project lies in a folder, so the dashboard shows the folder's card.
const { module: fixtures } = await runnerImport(path.join(repo, 'bench/real-window/fixtures.ts'))
const workspace = JSON.parse(fixtures.workspaceTexts().small)
workspace.settings.animations = false
workspace.folders = [{ id: 'f-keys', name: 'Tastemappe', color: '#ab83b4' }]
workspace.projects[0].folderId = 'f-keys'

const xdotool = (...args) => execFileSync('xdotool', args, { stdio: ['ignore', 'ignore', 'pipe'] })

// What the page's capturing listeners saw of every key but the modifiers themselves, sent to a probe button that
// keeps the focus and keeps the keys from the application's shortcuts.
const recorder = `(() => {
  window.__keysSeen = []
  for (const type of ['keydown', 'keyup']) {
    addEventListener(type, (event) => {
      if (!['Shift', 'Control', 'Alt', 'Meta'].includes(event.key)) {
        __keysSeen.push({ type, key: event.key, code: event.code, shiftKey: event.shiftKey })
      }
    }, { capture: true })
  }
  const probe = document.createElement('button')
  probe.id = 'key-probe'
  probe.textContent = 'probe'
  probe.addEventListener('keydown', (event) => {
    event.stopPropagation()
    event.preventDefault()
  })
  document.body.append(probe)
  probe.focus()
  return true
})()`

const tab = (type, shiftKey) => ({ type, key: 'Tab', code: 'Tab', shiftKey })
// Each case: the xdotool commands sent, then what the page must see. xdotool's own chords let Shift go first, so
// their release is a plain Tab to X and its Shift is not asked.
const cases = [
  ['Shift+Tab', [['key', 'shift+Tab']], [tab('keydown', true), tab('keyup')]],
  ['the keysym ISO_Left_Tab', [['key', 'ISO_Left_Tab']], [tab('keydown', true), tab('keyup')]],
  ['Shift+Tab released with Shift still held', [['keydown', 'Shift_L'], ['keydown', 'Tab'], ['keyup', 'Tab'], ['keyup', 'Shift_L']],
    [tab('keydown', true), tab('keyup', true)]],
  ['plain Tab', [['key', 'Tab']], [tab('keydown', false), tab('keyup', false)]],
  ['Shift+A', [['key', 'shift+a']], [{ type: 'keydown', key: 'A', code: 'KeyA', shiftKey: true }, { type: 'keyup', code: 'KeyA' }]],
]
/** Whether the page saw exactly the expected keys, each with every field the case names. */
const matches = (seen, expected) =>
  seen.length === expected.length && expected.every((want, i) => Object.entries(want).every(([field, value]) => value === undefined || seen[i][field] === value))
const named = (want) => `${want.type} ${want.key ?? want.code}${want.shiftKey ? ' with Shift' : ''}`

const app = await startProgram(program, path.join(root, 'run'), JSON.stringify(workspace))
try {
  const card = '.folder-chip .expanding-folder-card'
  await waitFor(app, `!!document.querySelector('${card}')`, 120000)
  await app.evaluate(recorder)
  await waitFor(app, `document.activeElement?.id === 'key-probe'`)
  for (const [what, commands, expected] of cases) {
    await app.evaluate('(__keysSeen.length = 0, true)')
    for (const command of commands) xdotool(...command)
    const arrived = await waitFor(app, `__keysSeen.length >= ${expected.length}`).then(() => true, () => false)
    const seen = await app.evaluate('__keysSeen')
    check(arrived && matches(seen, expected), `the page reads ${what} as ${expected.map(named).join(', ')}`, seen)
  }

  check(await app.evaluate(`document.activeElement?.id === 'key-probe'`), 'the probe kept the focus through the keys')
  await app.evaluate(`(document.getElementById('key-probe').remove(), true)`)

  // The open folder: from its close button, each Shift+Tab steps back through the folder's own stops, round and round.
  await clickOn(app, bySelector(card))
  const close = `document.querySelector('.folder-dialog .folder-expanded-close')`
  await waitFor(app, `document.activeElement === ${close}`)
  const stops = await app.evaluate(`document.querySelectorAll('.folder-dialog .folder-expanded-close, .folder-dialog .folder-expanded-project').length`)
  const focused = `(() => {
    const el = document.activeElement
    const stops = [...document.querySelectorAll('.folder-dialog .folder-expanded-close, .folder-dialog .folder-expanded-project')]
    return stops.includes(el) ? 'stop ' + stops.indexOf(el) : el ? el.tagName.toLowerCase() + ' ' + (el.getAttribute('aria-label') ?? el.className) : 'nothing'
  })()`
  for (let press = 1; press <= stops + 1; press++) {
    const expected = `stop ${(((stops - press) % stops) + stops) % stops}`
    await app.key('shift+Tab')
    const reached = await waitFor(app, `${focused} === '${expected}'`, 30000).then(() => true, () => false)
    check(reached, `Shift+Tab ${press} of ${stops + 1} in the open folder goes back to its ${expected}`, await app.evaluate(focused))
    if (!reached) break
  }
  check(await app.evaluate(`!!document.querySelector('.folder-dialog[role="dialog"]:not([aria-hidden])')`), 'the folder is still open')
} finally {
  await app.close()
  removeAll(root)
}
finish('Shift+Tab')
