// The interface's file writers over the real bridge and the native save dialog, under Xvfb (run through
// run_export_e2e.sh by CTest). The probe program is the real entry point around export-probe/, which
// saves a project file, a CSV, a PNG and a PDF one after another, each through "Gem som"; a fifth save
// between them is cancelled. The project file and the CSV get a name typed without its ending, which the program
// adds; the CSV's full name is taken, so the dialog asks again and its question before replacing the file is answered. Two large pictures rendered after the first show what memory an export
// keeps. The page stores what it computed in the row; the files must match it.
// One start; time limits are generous for busy machines, an unloaded run takes a few seconds.
//   node export_e2e.mjs <export probe program> <output folder>
import { execFileSync } from 'node:child_process'
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { check, finish, processTree, readRow, removeAll, runEnv, screenshot, sleep, start, waitForExit } from './support.mjs'

const [program, outDir] = process.argv.slice(2)
if (!program || !outDir) {
  console.error('usage: node export_e2e.mjs <export probe program> <output folder>')
  process.exit(2)
}
fs.mkdirSync(outDir, { recursive: true })
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-export-'))
// The save dialog opens in the working folder; its name has a space and a letter outside ASCII.
const folder = path.join(root, 'gemte filer æ')
fs.mkdirSync(folder)
const { env, db } = runEnv(path.join(root, 'run'))

// The project's name with the characters a file name cannot hold replaced.
const base = 'Prøve- eksport -æøå- · 🚀'
const names = { 'vestrand-projekt': 'plan.vestrand-projekt', csv: 'plan.csv', png: `${base}.png`, pdf: `${base}.pdf` }
const expectedFiles = Object.values(names).sort()
fs.writeFileSync(path.join(folder, 'plan.csv'), 'an older file')
// The dialogs in the order the page opens them: project file, the cancelled CSV, CSV (asked again with the
// ending added, then the question before replacing), PNG, PDF. A typed name replaces the suggested one.
const typed = (name) => ({ name })
const answers = [typed('plan'), 'Escape', typed('plan'), 'Replace', 'Return', 'Return']

const xdo = (...args) => execFileSync('xdotool', args.map(String), { stdio: ['ignore', 'pipe', 'ignore'] })

function visibleDialogs() {
  try {
    return xdo('search', '--onlyvisible', '--name', '^Gem som$').toString().trim().split('\n').filter(Boolean)
  } catch {
    return [] // xdotool exits non-zero when nothing matches
  }
}

/** The next visible save dialog, or null once the program has ended or none comes in `ms`. */
async function nextDialog(run, ms) {
  const until = Date.now() + ms
  while (Date.now() < until && !run.exit) {
    const [id] = visibleDialogs()
    if (id) return id
    await sleep(50)
  }
  return null
}

/** Every visible window of the program's process, by id. */
function programWindows(run) {
  try {
    return xdo('search', '--onlyvisible', '--pid', run.child.pid, '').toString().trim().split('\n').filter(Boolean)
  } catch {
    return []
  }
}

/** The window of the program that was not among `before`, or null when none comes in `ms`. */
async function newWindow(run, before, ms) {
  const until = Date.now() + ms
  while (Date.now() < until) {
    const found = programWindows(run).find((w) => !before.includes(w))
    if (found) return found
    await sleep(50)
  }
  return null
}

/** Presses the key in the dialog until the dialog is gone; a busy machine may drop a key sent as it appears. A name
 * is typed over the suggested one, then Return pressed; 'Replace' presses Return and then accepts the question
 * that comes over the dialog, and counts only when that question came. */
async function answer(run, id, key) {
  let asked = false
  for (let attempt = 0; attempt < 5; attempt++) {
    try {
      const before = programWindows(run)
      xdo('windowfocus', '--sync', id)
      if (key.name) {
        xdo('key', '--clearmodifiers', 'ctrl+a')
        xdo('type', '--delay', '30', key.name)
      }
      xdo('key', '--clearmodifiers', key === 'Escape' ? 'Escape' : 'Return')
      const question = key === 'Replace' ? await newWindow(run, before, 10000) : null
      if (question) {
        asked = true
        // Its default button replaces the file.
        xdo('windowfocus', '--sync', question)
        xdo('key', '--clearmodifiers', 'Return')
      }
    } catch {}
    const until = Date.now() + 5000
    while (Date.now() < until) {
      if (!visibleDialogs().includes(id)) return key !== 'Replace' || asked
      await sleep(50)
    }
  }
  return false
}

// An unsigned 32-bit number of the PNG header.
const u32 = (bytes, at) => bytes.readUInt32BE(at)

/** The RGBA bytes at each point, read with one decode of the image. */
function pixels(file, points) {
  const crops = points.flatMap(({ x, y }) => ['(', '-clone', '0', '-crop', `1x1+${x}+${y}`, ')'])
  const raw = execFileSync('convert', [file, ...crops, '-delete', '0', '-depth', '8', 'rgba:-'])
  return points.map((_, i) => [...raw.subarray(4 * i, 4 * i + 4)])
}

const rgbOf = (hex) => [1, 3, 5].map((at) => parseInt(hex.slice(at, at + 2), 16))
const near = (a, b) => a.length === b.length && a.every((value, i) => Math.abs(value - b[i]) <= 2)

function pdfInfo(file, pages) {
  try {
    execFileSync('pdfinfo', ['-v'], { stdio: 'ignore' })
  } catch {
    return { missing: true }
  }
  const text = execFileSync('pdfinfo', ['-f', '1', '-l', String(pages), file], { encoding: 'utf8', stdio: ['ignore', 'pipe', 'pipe'] })
  const field = (name) => text.match(new RegExp(`^${name}:\\s*(.*)$`, 'm'))?.[1]
  const sizes = [...text.matchAll(/^Page\s+\d+ size:\s*([\d.]+) x ([\d.]+) pts/gm)].map((m) => [Number(m[1]), Number(m[2])])
  return { pages: Number(field('Pages')), sizes }
}

/** The web process's resident memory in MB. */
const webProcessMb = (run) => processTree(run.child.pid).find((p) => p.name === 'WebKitWebProces')?.rssMb ?? NaN

/** Answers the dialogs in turn; the web process's memory as each dialog shows, while the page waits on it. */
async function dialogsAnswered(run) {
  const waits = []
  const memory = []
  for (const [i, key] of answers.entries()) {
    const shown = Date.now()
    const id = await nextDialog(run, 60000)
    if (!id) break
    waits.push(Date.now() - shown)
    memory.push(webProcessMb(run))
    if (i === 0) {
      // The chooser fills in its folder and name just after it appears.
      await sleep(500)
      console.log(`        screenshot: ${screenshot(path.join(outDir, 'desktop-export-save-dialog.png'))}`)
    }
    check(await answer(run, id, key), `save dialog ${i + 1} of ${answers.length} is answered with ${JSON.stringify(key)}`)
  }
  check(waits.length === answers.length, 'every save opens the native "Gem som" dialog', waits.length)
  console.log(`        from each answer to the next dialog (ms): ${JSON.stringify(waits)}`)
  return memory
}

/** Two renders of a picture leave the web process less than one picture's pixels bigger: nothing keeps their surfaces. */
function checkLargePictures(report, memory) {
  const pictures = report.largePictures
  check(pictures?.ok, 'the page rendered the two large pictures', pictures?.error)
  if (!pictures?.ok) return
  const { width, height } = pictures.value
  const pictureMb = (width * height * 4) / 2 ** 20
  const kept = memory[1] - memory[0]
  console.log(`        web process before and after two ${width} x ${height} pictures: ${memory.slice(0, 2).map((mb) => mb.toFixed(0)).join(' and ')} MB`)
  check(kept < pictureMb, `the web process keeps less than one picture's ${pictureMb.toFixed(0)} MB of the two`, `${kept.toFixed(0)} MB`)
}

function checkFiles(report) {
  const onDisk = fs.readdirSync(folder).sort()
  check(JSON.stringify(onDisk) === JSON.stringify(expectedFiles),
    'the working folder holds the four files, the typed names with their endings added, and nothing of the cancelled save', onDisk)
  const file = (ext) => path.join(folder, names[ext])
  const read = (ext) => (fs.existsSync(file(ext)) ? fs.readFileSync(file(ext)) : Buffer.alloc(0))

  const projectFile = read('vestrand-projekt')
  check(projectFile.equals(Buffer.from(report.projectFileText, 'utf8')), 'the project file is byte for byte the text the page computed')
  check(projectFile.subarray(0, 2).toString() === '{\n', 'the project file is plain UTF-8 JSON without a byte order mark')

  const csv = read('csv')
  check(csv.equals(Buffer.from(report.csvText, 'utf8')), 'the CSV is byte for byte the text the page computed')
  check(csv.subarray(0, 3).equals(Buffer.from([0xef, 0xbb, 0xbf])) && csv.includes('"\'=SUM(A1) ""citat"""') &&
    csv.includes('\r\n"'), 'the CSV starts with the byte order mark and keeps its guard, quotes and row ends')

  const png = read('png')
  const { width, height, samples } = report.png
  const isPng = png.length > 24 && png.subarray(1, 4).toString() === 'PNG' && png.subarray(12, 16).toString() === 'IHDR'
  check(isPng && u32(png, 16) === width && u32(png, 20) === height, 'the PNG has the size of the drawing of the first phase at scale 2',
    isPng ? [u32(png, 16), u32(png, 20), width, height] : 'not a PNG')
  if (isPng) {
    const seen = pixels(file('png'), samples)
    check(samples.every(({ color }, i) => near(seen[i], [...rgbOf(color), 255])),
      'the PNG shows a card’s colour inside the card and the background in the empty bottom strip',
      samples.map((sample, i) => ({ ...sample, seen: seen[i] })))
  }

  const pdf = read('pdf')
  check(pdf.subarray(0, 5).toString() === '%PDF-', 'the PDF file starts as a PDF')
  const { pages, pageMm } = report.pdf
  check(pages > 1 && pageMm[0] === 297 && pageMm[1] === 210, 'the page planned A4 landscape pages, more than one', report.pdf)
  const info = pdfInfo(file('pdf'), pages)
  if (info.missing) return check(false, 'pdfinfo (poppler-utils) is installed to read the PDF')
  const points = pageMm.map((mm) => Math.round((mm * 72 / 25.4) * 100) / 100)
  check(info.pages === pages, 'pdfinfo reads the planned number of pages', [info.pages, pages])
  check(info.sizes.length === pages && info.sizes.every(([w, h]) => Math.abs(w - points[0]) < 0.01 && Math.abs(h - points[1]) < 0.01),
    'every page is A4 landscape', { sizes: info.sizes, points })
}

try {
  const run = start(program, env, folder)
  const memory = await dialogsAnswered(run)
  const exit = await waitForExit(run, 60000)
  if (exit) console.log(`        exec to exit, dialogs included: ${Date.now() - run.startedAt} ms`)
  check(exit && exit.code === 0, 'the page ran its saves and closed the window', exit ?? `no exit after the dialogs\n${run.stderr}`)
  const row = readRow(db)
  const report = row && JSON.parse(row.data).exportProbe
  check(report && report.desktop === true && report.error === undefined, 'the page found the bridge and computed its expectations',
    report?.error ?? run.stderr)
  if (report) {
    const calls = report.calls ?? {}
    console.log(`        each writer from call to answer, dialog included (ms): ${JSON.stringify(Object.fromEntries(
      Object.entries(calls).map(([name, call]) => [name, call.ms])))}`)
    check(report.evalRefused === true, 'the page runs under the program’s policy, which refuses eval')
    check(report.violations?.length === 0, 'no script or image is refused by that policy while the writers run', report.violations)
    check(['projectFile', 'csv', 'png', 'pdf'].every((name) => calls[name]?.ok && calls[name].value === true),
      'each accepted save resolves true', calls)
    check(calls.cancelled?.ok && calls.cancelled.value === false, 'the cancelled save resolves false', calls.cancelled)
    checkFiles(report)
    checkLargePictures(report, memory)
  }
} finally {
  removeAll(root)
}
finish('export')
