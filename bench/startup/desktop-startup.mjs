// Exec to first paint, measured from outside by paint_watch, for the real program and for a plain web
// view showing the start-up screen as a static page (the page document without its scripts).
//   node desktop-startup.mjs <build folder> <rounds>     (under Xvfb: see bench/desktop-startup.sh)
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'

const [buildArg, roundsArg] = process.argv.slice(2)
const build = path.resolve(buildArg ?? 'build')
const rounds = Number(roundsArg ?? 9)
const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..')
const program = process.env.VESTRAND_PROGRAM ?? path.join(build, 'vestrand')
const staticPage = path.join(build, 'bench/startup/static_page')
const watch = path.join(build, 'bench/startup/paint_watch')
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-startup-bench-'))

// The page document with its scripts left out, its files beside it and its absolute paths made relative.
function staticCopy() {
  const dist = path.join(repo, 'dist')
  const dir = path.join(root, 'page')
  fs.mkdirSync(path.join(dir, 'assets'), { recursive: true })
  const html = fs
    .readFileSync(path.join(dist, 'index.html'), 'utf8')
    .split('\n')
    .filter((line) => !/<script |rel="modulepreload"/.test(line))
    .join('\n')
    .replaceAll('="/', '="./')
  fs.writeFileSync(path.join(dir, 'index.html'), html)
  for (const file of fs.readdirSync(path.join(dist, 'assets'))) {
    if (!/\.(css|woff2)$/.test(file)) continue
    const text = fs.readFileSync(path.join(dist, 'assets', file))
    fs.writeFileSync(path.join(dir, 'assets', file), file.endsWith('.css') ? text.toString('utf8').replaceAll('url(/assets/', 'url(./') : text)
  }
  fs.copyFileSync(path.join(dist, 'vestrand-logo.png'), path.join(dir, 'vestrand-logo.png'))
  return `file://${dir}/index.html`
}

function environment(name) {
  const dir = path.join(root, name)
  return {
    ...process.env,
    VESTRAND_DATA_DIR: path.join(dir, 'data'),
    XDG_CONFIG_HOME: path.join(dir, 'config'),
    XDG_DATA_HOME: path.join(dir, 'xdg-data'),
    XDG_CACHE_HOME: path.join(dir, 'cache'),
  }
}

function firstPaint(command, env) {
  try {
    const out = execFileSync(watch, ['20000', ...command], { env, encoding: 'utf8', stdio: ['ignore', 'pipe', 'ignore'], timeout: 60_000 }).trim()
    return Number(out)
  } catch {
    return NaN
  }
}

const median = (values) => {
  const sorted = values.filter(Number.isFinite).sort((a, b) => a - b)
  if (sorted.length === 0) return NaN
  const middle = sorted.length >> 1
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2
}
const ms = (value) => (Number.isFinite(value) ? `${value.toFixed(0)} ms` : 'no paint')

for (const file of [program, staticPage, watch]) {
  if (!fs.existsSync(file)) {
    console.log(`missing ${file}: build it first (bench/desktop-startup.sh does)`)
    process.exit(0)
  }
}
const page = staticCopy()
const runs = {
  program: { command: [program], env: environment('program'), times: [] },
  'static page': { command: [staticPage, page], env: environment('static'), times: [] },
}
// One unmeasured start each: the program creates its database, both warm their caches.
for (const run of Object.values(runs)) firstPaint(run.command, run.env)
for (let round = 0; round < rounds; round++) {
  // Alternate which goes first, so neither always meets the machine in the same state.
  const order = round % 2 ? ['static page', 'program'] : ['program', 'static page']
  for (const name of order) runs[name].times.push(firstPaint(runs[name].command, runs[name].env))
}

console.log(`exec to first paint, ${rounds} rounds (each: median, min, max)`)
for (const [name, run] of Object.entries(runs)) {
  const finite = run.times.filter(Number.isFinite)
  console.log(`  ${name.padEnd(12)} ${ms(median(run.times)).padStart(8)}  min ${ms(Math.min(...finite))}  max ${ms(Math.max(...finite))}  [${run.times.map((t) => (Number.isFinite(t) ? t.toFixed(0) : '-')).join(' ')}]`)
}
const ratio = median(runs.program.times) / median(runs['static page'].times)
console.log(`  ratio program / static page: ${Number.isFinite(ratio) ? ratio.toFixed(2) : 'n/a'} (goal at most 1.2)`)
fs.rmSync(root, { recursive: true, force: true })
