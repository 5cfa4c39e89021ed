import fs from 'node:fs'
import path from 'node:path'
import os from 'node:os'
import { execFileSync } from 'node:child_process'
import { runnerImport } from 'vite'
import { startProgram } from './programs.mjs'
import { openProject, waitFor } from './steps.mjs'
const repo = '/work/main'
const { module: fixtures } = await runnerImport(path.join(repo, 'bench/real-window/fixtures.ts'))
const workspace = JSON.parse(fixtures.workspaceTexts().small)
workspace.settings.animations = false
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'try-'))
const app = await startProgram(path.join(repo, 'build/vestrand'), path.join(root, 'run'), JSON.stringify(workspace))
const sleep = (ms) => new Promise((r) => setTimeout(r, ms))
try {
  await openProject(app, 'Harness-projekt')
  const phases = await app.evaluate(`JSON.stringify([...document.querySelectorAll('.phase-label')].map(e => e.querySelector('.phase-name')?.getAttribute('title')))`)
  console.log('phases', phases)
  const box = JSON.parse(await app.evaluate(`(() => { const b = document.querySelectorAll('.phase-label')[1].querySelector('.phase-add').getBoundingClientRect(); return JSON.stringify({x: b.x + b.width/2, y: b.y + b.height/2}) })()`))
  await app.click(box.x, box.y)
  await app.type('Monter vinduer', 40)
  await sleep(1500)
  execFileSync('import', ['-window', 'root', '/tmp/try/after-type.png'])
  await app.key('Return')
  await sleep(800)
  await app.type('Monter vinduer', 40)
  await sleep(2500)
  execFileSync('import', ['-window', 'root', '/tmp/try/after-enter.png'])
  console.log('err', await app.evaluate(`[...document.querySelectorAll('[title]')].filter(e => /fejl|Gemning/i.test(e.textContent)).map(e => e.title).join(' | ')`))
  console.log('stderr', app.stderr())
  const row = execFileSync('sqlite3', [app.db, 'select data from workspace'], { encoding: 'utf8' })
  const ws = JSON.parse(row)
  const p = ws.projects.find((p) => p.name === 'Harness-projekt')
  console.log(JSON.stringify(p.tasks.slice(-2).map((t) => [p.phases.find((ph) => ph.id === t.phaseId)?.name, t.title])))
} finally {
  await app.close()
}
