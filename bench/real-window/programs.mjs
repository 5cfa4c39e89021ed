// The two places the benchmark drives the same steps: the real program under Xvfb (X input from xdotool, the page
// reached through WebKitGTK's remote inspector) and headless Chromium over the same dist/ with a stand-in bridge.
// Both offer: evaluate(expression), click(x, y), move(x, y), drag(from, to, beforeRelease), key(name), type(text), processes().
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import { createServer } from 'node:http'
import path from 'node:path'
import { checkInspectorServed, findWindow, freeAddress, processTree, runEnv, sleep, start, stop } from '../../tests/desktop/support.mjs'
import { connectInspector } from './inspector.mjs'
import { waitFor } from './steps.mjs'

const xdo = (...args) => execFileSync('xdotool', args.map(String), { stdio: ['ignore', 'pipe', 'ignore'] }).toString()

/** Writes the workspace row the program reads, from a file (a large text does not fit a command line). */
function seed(env, db, text) {
  fs.mkdirSync(env.VESTRAND_DATA_DIR, { recursive: true })
  const file = path.join(env.VESTRAND_DATA_DIR, 'seed.json')
  fs.writeFileSync(file, text)
  execFileSync('sqlite3', [db, 'CREATE TABLE workspace(id INTEGER PRIMARY KEY CHECK(id=1),data TEXT NOT NULL,updated INTEGER NOT NULL);' +
    `INSERT INTO workspace VALUES(1, CAST(readfile('${file}') AS TEXT), 1234);`])
  fs.rmSync(file)
}

// The helper that releases the button and times the screen's change; built beside this checkout's program.
const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..')
const screenChange = process.env.VESTRAND_SCREEN_CHANGE ?? path.join(repo, 'build/bench/real-window/screen_change')

/** Starts the real program on `text` with its page open to the inspector; its save dialog opens in `cwd`. */
export async function startProgram(program, dir, text, cwd) {
  const { env, db } = runEnv(dir)
  seed(env, db, text)
  const address = await freeAddress()
  const run = start(program, { ...env, WEBKIT_INSPECTOR_HTTP_SERVER: address }, cwd)
  const window = await findWindow(120000)
  if (!window) throw new Error(`the program showed no window: ${run.stderr}`)
  checkInspectorServed(run, address)
  const inspector = await connectInspector(address, 120000)
  // The first page may still be about:blank while the inspector connects.
  await waitFor(inspector, `location.protocol.startsWith('vestrand')`, 120000).catch((error) => {
    throw new Error(`the inspected page never became the program's: ${error.message}\n${run.stderr.slice(-2000)}`)
  })
  const geometry = () =>
    Object.fromEntries(xdo('getwindowgeometry', '--shell', window).trim().split('\n').map((line) => line.split('=')).map(([k, v]) => [k, Number(v)]))
  const at = (x, y) => {
    const g = geometry()
    return [Math.round(g.X + x), Math.round(g.Y + y)]
  }
  // A move to where the pointer already is never completes with --sync (xdotool waits for a motion that never comes).
  const pointerTo = ([x, y]) => {
    const now = Object.fromEntries(xdo('getmouselocation', '--shell').trim().split('\n').map((line) => line.split('=')))
    if (Number(now.X) !== x || Number(now.Y) !== y) xdo('mousemove', '--sync', x, y)
  }
  return {
    name: 'WebKitGTK (real program)',
    db,
    env,
    run,
    window,
    evaluate: (expression) => inspector.evaluate(expression),
    inspector,
    geometry,
    size: () => {
      const g = geometry()
      return { width: g.WIDTH, height: g.HEIGHT }
    },
    async click(x, y) {
      pointerTo(at(x, y))
      xdo('click', '1')
    },
    async move(x, y) {
      pointerTo(at(x, y))
    },
    async drag(from, to, beforeRelease) {
      xdo('mousemove', '--sync', ...at(from.x, from.y))
      xdo('mousedown', '1')
      for (let step = 1; step <= 6; step++) {
        xdo('mousemove', '--sync', ...at(from.x + ((to.x - from.x) * step) / 6, from.y + ((to.y - from.y) * step) / 6))
        await sleep(16)
      }
      await beforeRelease()
      xdo('mouseup', '1')
    },
    /** Drags as `drag` does, then releases; the milliseconds until `region` (page coordinates) changes on the X screen. */
    dragToScreen: fs.existsSync(screenChange)
      ? async (from, to, region) => {
          xdo('mousemove', '--sync', ...at(from.x, from.y))
          xdo('mousedown', '1')
          for (let step = 1; step <= 6; step++) {
            xdo('mousemove', '--sync', ...at(from.x + ((to.x - from.x) * step) / 6, from.y + ((to.y - from.y) * step) / 6))
            await sleep(16)
          }
          // The drag's own frames have reached the screen before the region is taken.
          await sleep(250)
          const [x, y] = at(region.x, region.y)
          // A region that never changes within the limit (a drop the page missed) gives no figure.
          try {
            return Number(execFileSync(screenChange, [x, y, Math.round(region.width), Math.round(region.height), 10000].map(String), {
              stdio: ['ignore', 'pipe', 'ignore'],
            }).toString().trim())
          } catch {
            return NaN
          }
        }
      : undefined,
    async key(name) {
      xdo('key', '--clearmodifiers', name)
    },
    async type(text, delay = 12) {
      xdo('type', '--delay', delay, text)
    },
    processes: () => processTree(run.child.pid),
    stderr: () => run.stderr,
    async close() {
      inspector.close()
      await stop(run)
    },
  }
}

const contentTypes = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.woff2': 'font/woff2', '.png': 'image/png', '.svg': 'image/svg+xml' }

/** Serves the built dist/ on 127.0.0.1. */
async function serveDist(dist) {
  const server = createServer((req, res) => {
    const url = new URL(req.url ?? '/', 'http://127.0.0.1').pathname
    let file = path.join(dist, path.normalize(decodeURIComponent(url)))
    if (!file.startsWith(dist)) return void res.writeHead(404).end()
    if (fs.existsSync(file) && fs.statSync(file).isDirectory()) file = path.join(file, 'index.html')
    if (!fs.existsSync(file)) return void res.writeHead(404).end()
    res.writeHead(200, { 'content-type': contentTypes[path.extname(file)] ?? 'application/octet-stream' }).end(fs.readFileSync(file))
  })
  await new Promise((done) => server.listen(0, '127.0.0.1', done))
  return { origin: `http://127.0.0.1:${server.address().port}`, close: () => new Promise((done) => server.close(done)) }
}

/** Opens dist/ in headless Chromium at the given size, with a bridge stand-in that holds `text` as the program does. */
export async function startChromium(dist, text, size) {
  const { chromium } = await import('playwright-core')
  const served = await serveDist(dist)
  const browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync', '--no-first-run'],
  })
  const page = await (await browser.newContext({ viewport: size })).newPage()
  await page.addInitScript((stored) => {
    let data = stored
    window.__VESTRAND__ = {
      desktop: true,
      invoke: async (command, args = {}) => {
        if (command === 'load_workspace') return data
        if (command === 'save_workspace') data = String(args.data)
        return null
      },
    }
  }, text)
  await page.goto(`${served.origin}/`)
  return {
    name: 'Chromium (headless)',
    evaluate: (expression) => page.evaluate(expression),
    size: () => size,
    async click(x, y) {
      await page.mouse.click(x, y)
    },
    async move(x, y) {
      await page.mouse.move(x, y)
    },
    async drag(from, to, beforeRelease) {
      await page.mouse.move(from.x, from.y)
      await page.mouse.down()
      await page.mouse.move(to.x, to.y, { steps: 6 })
      await beforeRelease()
      await page.mouse.up()
    },
    async key(name) {
      await page.keyboard.press(name.replace('ctrl+', 'Control+').replace(/^([a-z])$/, '$1'))
    },
    async type(text, delay = 12) {
      await page.keyboard.type(text, { delay })
    },
    page,
    // The browser's processes are the only ones this script starts while Chromium runs.
    processes: () => processTree(process.pid).filter((p) => p.pid !== process.pid),
    async close() {
      await browser.close()
      await served.close()
    },
  }
}
