// Times the PDF export in headless Chromium on the 1,000-card board fixture of the PNG benchmark: the whole board
// fitted on one A3 page, the first phase split over A3 pages, and the refusal of the whole board split over pages.
// Goals: fit under 10 s, the first phase (78 pages) under 30 s, the refusal (546 pages) within 200 ms.
// Run: npx vitest bench --run bench/export-pdf.bench.ts (read the lines starting "export-pdf:").
import { bench, describe } from 'vitest'
import { chromium } from 'playwright-core'
import { inRounds, median, serveBuilds } from './browser-pages'

const ROUNDS = 2

// Vitest runs with NODE_ENV "test", which would bundle React's slower development build.
process.env.NODE_ENV = 'production'

const { origin, close: closeServer } = await serveBuilds({ app: false })
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] })

interface Run {
  ms: number
  bytes: number
  pages: number
  error: string
}

const runs: Record<'fit' | 'phase' | 'refused', Run[]> = { fit: [], phase: [], refused: [] }

async function round(): Promise<void> {
  const context = await browser.newContext({ viewport: { width: 1440, height: 900 } })
  const page = await context.newPage()
  await page.goto(`${origin}/harness/?page=export-drawing&seed=many&cards=1000`)
  await page.waitForFunction(() => document.documentElement.dataset.harness === 'ready')
  for (const kind of ['fit', 'phase', 'refused'] as const) {
    const run = await page.evaluate(async (kind) => {
      const h = window.exportHarness
      const options = { ...h.defaultExportOptions(h.project), paper: 'a3' as const }
      if (kind !== 'fit') options.mode = 'pages'
      if (kind === 'phase') Object.assign(options, { area: 'phases', phaseIds: [h.project.phases[0].id] })
      let bytes = 0
      let pages = 0
      const start = performance.now()
      try {
        await h.exportPdf(h.project, options, async (_name, data) => {
          bytes = data.length
          pages = new TextDecoder('latin1').decode(data).match(/\/Type \/Page\b/g)?.length ?? 0
          return true
        })
        return { ms: performance.now() - start, bytes, pages, error: '' }
      } catch (error) {
        return { ms: performance.now() - start, bytes, pages, error: String(error) }
      }
    }, kind)
    runs[kind].push(run)
  }
  await context.close()
  report()
}

function report(): void {
  const line = (label: string, list: Run[]) =>
    `export-pdf: ${label}: ${(median(list.map((run) => run.ms)) / 1000).toFixed(2)} s median over ${list.length} rounds, ` +
    (list[0].error ? `failed with "${list[0].error}"` : `${list[0].pages} pages, ${(list[0].bytes / 1e6).toFixed(2)} MB`)
  process.stdout.write(
    [line('whole board fitted on one A3 page', runs.fit), line('first phase on A3 pages', runs.phase), line('whole board on A3 pages', runs.refused)].join('\n') + '\n',
  )
}

async function cleanUp(): Promise<void> {
  await browser.close()
  await closeServer()
}

describe('PDF export of 1,000 cards', () => {
  bench('fitted, split by phase and refused', inRounds(ROUNDS, round, cleanUp), { iterations: ROUNDS, time: 0, warmupIterations: 0, warmupTime: 0 })
})
