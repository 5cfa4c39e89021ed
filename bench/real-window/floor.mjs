// The floor of a drop's release-to-screen time: the same X drag and release as the program's card drops, on a bare
// WebKitGTK view (bare_view) with WebKit's defaults and with the program's own view set-up.
//   node bench/real-window/floor.mjs <build folder> [drops]    (under xvfb-run, as bench/real-window.sh runs)
import { execFileSync, spawn } from 'node:child_process'
import fs from 'node:fs'
import path from 'node:path'
import { sleep } from '../../tests/desktop/support.mjs'
import { stats } from './steps.mjs'
import { machineLoad } from './report.mjs'

const xdo = (...args) => execFileSync('xdotool', args.map(String), { stdio: ['ignore', 'pipe', 'ignore'] }).toString()

async function windowOf(name, ms = 60000) {
  const until = Date.now() + ms
  while (Date.now() < until) {
    try {
      const found = xdo('search', '--onlyvisible', '--name', name).trim().split('\n')[0]
      if (found) return found
    } catch {
      // Not shown yet.
    }
    await sleep(100)
  }
  throw new Error(`no window named ${name}`)
}

/**
 * Release-to-screen milliseconds of `count` drops on the bare view; `host` sets the view up as the program does, `whole`
 * makes each release change the whole page.
 */
export async function floorDrops(build, { host = false, whole = false } = {}, count = 10) {
  const program = path.join(build, 'bench/real-window/bare_view')
  const screenChange = path.join(build, 'bench/real-window/screen_change')
  if (!fs.existsSync(program) || !fs.existsSync(screenChange)) return []
  const child = spawn(program, [...(host ? ['--host'] : []), ...(whole ? ['--whole'] : [])], { stdio: 'ignore' })
  try {
    // The title carries the box's place once the page has run.
    const window = await windowOf('^Bare view [0-9]')
    await sleep(1000)
    const geometry = Object.fromEntries(xdo('getwindowgeometry', '--shell', window).trim().split('\n').map((line) => line.split('=')).map(([k, v]) => [k, Number(v)]))
    const out = []
    for (let i = 0; i < count; i++) {
      const [left, top] = xdo('getwindowname', window).trim().replace('Bare view ', '').split(',').map(Number)
      const from = { x: geometry.X + left + 110, y: geometry.Y + top + 120 }
      const dx = i % 2 ? -120 : 120
      xdo('mousemove', '--sync', from.x, from.y)
      xdo('mousedown', '1')
      for (let step = 1; step <= 6; step++) {
        xdo('mousemove', '--sync', Math.round(from.x + (dx * step) / 6), Math.round(from.y + (10 * step) / 6))
        await sleep(16)
      }
      await sleep(250)
      const region = [geometry.X + Math.min(left, left + dx) - 30, geometry.Y + top - 30, 220 + Math.abs(dx) + 60, 140 + 80]
      try {
        out.push(Number(execFileSync(screenChange, [...region, 10000].map(String), { stdio: ['ignore', 'pipe', 'ignore'] }).toString().trim()))
      } catch {
        out.push(NaN)
      }
      await sleep(300)
    }
    return out
  } finally {
    child.kill()
  }
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const build = path.resolve(process.argv[2] ?? 'build')
  const count = Number(process.argv[3] ?? 10)
  for (const whole of [false, true]) {
    for (const host of [false, true]) {
      const s = stats(await floorDrops(build, { host, whole }, count))
      const what = `bare view, ${whole ? 'whole page' : 'box only'}, ${host ? 'the program\'s set-up' : 'WebKit defaults'}:`
      console.log(`${what.padEnd(52)} min ${s.min.toFixed(1)}  median ${s.median.toFixed(1)}  p95 ${s.p95.toFixed(1)} ms (n=${s.n}, load ${machineLoad()})`)
    }
  }
}
