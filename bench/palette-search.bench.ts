// Times the command palette in headless Chromium over a 100 × 100 workspace (100 projects of 100 tasks, each with
// a title, a 40-character description and two tags; five phases and three milestones per project): opening it with
// Ctrl+K until the list is painted, then typing "design" and "opg 12" one key at a time, each key until the
// filtered list is painted. The scoring share is the time the palette's scorer takes over the same search texts
// for the same queries (in Node, texts readied beforehand as the palette readies them after opening) against the
// key's time in the page. Goals: open under 1 s; per key median under
// 150 ms, worst under 400 ms.
// Run: npx vitest bench --run bench/palette-search.bench.ts (read the last lines starting "palette:").
import { bench, describe } from 'vitest'
import { chromium, type Page } from 'playwright-core'
import { defaultFilter } from 'cmdk'
import { median, serveBuilds, holdWorkspaceInBridge } from './browser-pages'

const ROUNDS = 3
const QUERIES = ['design', 'opg 12']

// Vitest runs with NODE_ENV "test", which would bundle React's slower development build.
process.env.NODE_ENV = 'production'
const { createDefaultSettings, createPhase, createProject, createTask } = await import('../interface/model/factories')
const { loadSchema } = await import('../interface/model/load-schema')
const { parseWorkspace } = await loadSchema()
const { paletteEntries } = await import('../interface/shell/palette-entries')
const { preparedScorer } = await import('../interface/kit/command-score')

const words = ['plan', 'design', 'tegning', 'møde', 'kunde', 'budget', 'review', 'test', 'levering', 'skitse', 'facade', 'data', 'rapport', 'model']

function description(seed: number): string {
  let text = ''
  for (let i = 0; text.length < 40; i++) text += (text ? ' ' : '') + words[(seed * 7 + i * 3) % words.length]
  return text.slice(0, 40)
}

function workspace() {
  const projects = Array.from({ length: 100 }, (_, p) => {
    const project = createProject(`Projekt ${p + 1}`, '2026-01-05', '2026-12-18')
    project.phases = Array.from({ length: 5 }, (_, f) => createPhase(`Fase ${f + 1}`))
    project.tasks = Array.from({ length: 100 }, (_, t) =>
      Object.assign(createTask(project, project.phases[t % 5].id), {
        title: `Opg ${t + 1} ${words[(p + t) % words.length]}`,
        description: description(p * 100 + t),
        tags: [words[t % words.length], `tag${(p + t) % 9}`],
        y: 28 + (t % 20) * 170,
      }),
    )
    project.milestones = Array.from({ length: 3 }, (_, m) => ({ id: `m${m}`, name: `Milepæl ${m + 1}`, description: '', date: '2026-06-01', color: '#6388bc', icon: 'flag' as const, type: null, locked: false }))
    return project
  })
  const settings = { ...createDefaultSettings(), onboarded: true, animations: false }
  return parseWorkspace({ schemaVersion: 1, projects, folders: [], settings })
}

// The harness is built too, though only the app is opened here.
const pages = await serveBuilds({ app: true })
const origin = pages.origin
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] })
const data = workspace()
const text = JSON.stringify(data)
const values = (() => {
  const entries = paletteEntries(data, undefined)
  return [...entries.actions, ...entries.projects, ...entries.records].map((entry) => entry.value)
})()

// Node time of scoring every search text against each prefix of the queries, with the palette's scorer and cmdk's own.
function scoringTimes(score: (value: string, search: string) => number): Map<string, number> {
  const times = new Map<string, number>()
  for (const query of QUERIES) {
    for (let n = 1; n <= query.length; n++) {
      const search = query.slice(0, n)
      const start = performance.now()
      for (const value of values) score(value, search)
      times.set(search, performance.now() - start)
    }
  }
  return times
}

// Records in the page, from each key-down to the frame after the list has changed for it, and to the first task
// after the key's own (the page's script work for the key, which a busy machine stretches less than the frame).
const watchKeys = (page: Page) =>
  page.evaluate(() => {
    const times: number[] = []
    const scripts: number[] = []
    let start = 0
    Object.assign(window, { keyTimes: times, scriptTimes: scripts })
    window.addEventListener('keydown', () => (start = performance.now()), true)
    document.addEventListener(
      'input',
      () => {
        const from = start
        setTimeout(() => scripts.push(performance.now() - from), 0)
        requestAnimationFrame(() => setTimeout(() => times.push(performance.now() - from), 0))
      },
      true,
    )
  })

const opens: number[] = []
const keys = new Map<string, number[]>()
const scriptKeys: number[] = []
const drawnCounts: number[] = []

async function round(): Promise<void> {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } })
  const page = await context.newPage()
  // Ten thousand tasks pass local storage's quota, so a stand-in of the desktop host's bridge holds the workspace.
  await holdWorkspaceInBridge(page, text)
  await page.goto(`${origin}/`)
  await page.locator('.app-shell').waitFor()
  await page.waitForTimeout(500)
  const opened = page.evaluate(
    () =>
      new Promise<number>((done) => {
        const start = performance.now()
        const check = () => {
          if (document.querySelector('[cmdk-item]')) requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0))
          else requestAnimationFrame(check)
        }
        window.dispatchEvent(new KeyboardEvent('keydown', { key: 'k', ctrlKey: true, bubbles: true, cancelable: true }))
        check()
      }),
  )
  opens.push(await opened)
  drawnCounts.push(await page.locator('[cmdk-item]').count())
  await watchKeys(page)
  const input = page.locator('[cmdk-input]')
  for (const query of QUERIES) {
    await input.fill('')
    for (const letter of query) {
      const before = await page.evaluate(() => (window as unknown as { keyTimes: number[] }).keyTimes.length)
      await page.keyboard.type(letter)
      await page.waitForFunction((count) => (window as unknown as { keyTimes: number[] }).keyTimes.length > count, before)
    }
    const times = await page.evaluate(() => (window as unknown as { keyTimes: number[] }).keyTimes.splice(0))
    const scripts = await page.evaluate(() => (window as unknown as { scriptTimes: number[] }).scriptTimes.splice(0))
    scriptKeys.push(...scripts.slice(scripts.length - query.length))
    // The first entry is the clearing of the field.
    const typed = times.slice(times.length - query.length)
    const list = keys.get(query) ?? []
    list.push(...typed)
    keys.set(query, list)
  }
  await context.close()
}

function report(): void {
  const palette = preparedScorer()
  for (const value of values) palette.prepare(value)
  const ours = scoringTimes(palette)
  const theirs = scoringTimes(defaultFilter)
  const lines = [`palette: opening with Ctrl+K until painted: ${median(opens).toFixed(0)} ms median over ${opens.length} rounds, ${values.length} entries, ${drawnCounts[0]} rows drawn`]
  const all: number[] = []
  for (const query of QUERIES) {
    const times = keys.get(query) ?? []
    all.push(...times)
    const perKey = query.split('').map((letter, i) => {
      const search = query.slice(0, i + 1)
      const samples = times.filter((_, n) => n % query.length === i)
      const key = median(samples)
      return `"${letter}" ${key.toFixed(0)} ms (scoring ${ours.get(search)!.toFixed(0)} ms, ${((ours.get(search)! / key) * 100).toFixed(0)} %; cmdk's own ${theirs.get(search)!.toFixed(0)} ms)`
    })
    lines.push(`palette: typing "${query}": ${perKey.join(', ')}`)
  }
  lines.push(`palette: keystroke to painted list: ${median(all).toFixed(0)} ms median, ${Math.max(...all).toFixed(0)} ms worst over ${all.length} keys`)
  lines.push(`palette: keystroke to the end of its script work: ${median(scriptKeys).toFixed(0)} ms median, ${Math.max(...scriptKeys).toFixed(0)} ms worst`)
  process.stdout.write(lines.join('\n') + '\n')
}

let rounds = 0
async function measure(): Promise<void> {
  await round()
  report()
  if (++rounds === ROUNDS) {
    await browser.close()
    await pages.close()
  }
}

describe('command palette over 10,000 tasks', () => {
  bench('opening and typing', measure, { iterations: ROUNDS, time: 0, warmupIterations: 0, warmupTime: 0 })
})
