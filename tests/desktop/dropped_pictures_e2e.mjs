// Pictures the page drew and let go of leave the web process. An export draws its SVG through an image on a data
// address, then drops the image; WebKit's resource cache used to keep each such drawing's decoded document, so every
// export of another project added hundreds of megabytes until the cache's own bound. Here the page draws several
// different large SVGs the way an export does; after them the web process may hold about two drawings' worth more than
// at the start, never one more for each.
//   node --experimental-websocket dropped_pictures_e2e.mjs <real program>
// Runs under xvfb-run (registered by real_interface.cmake); the program must embed a current dist/.
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { runnerImport } from 'vite'
import { startProgram } from '../../bench/real-window/programs.mjs'
import { memory, waitFor } from '../../bench/real-window/steps.mjs'
import { check, finish, removeAll, sleep } from './support.mjs'

const [program] = process.argv.slice(2)
if (!program) {
  console.error('usage: node --experimental-websocket dropped_pictures_e2e.mjs <real program>')
  process.exit(2)
}
const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..')
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-dropped-pictures-'))
const { module: fixtures } = await runnerImport(path.join(repo, 'bench/real-window/fixtures.ts'))

/** Draws SVG number `n` (a grid of labelled cells, different for each n) to a canvas as PNG, as an export does. */
const drawing = (n) => `(async () => {
  const cells = []
  for (let i = 0; i < 15000; i++) {
    const x = (i % 150) * 20, y = Math.floor(i / 150) * 16
    cells.push('<rect x="' + x + '" y="' + y + '" width="18" height="14" fill="#' + ((i * 7919 + ${n}) % 0xffffff).toString(16).padStart(6, '0') + '"/><text x="' + x + '" y="' + y + '">' + i + '</text>')
  }
  const svg = '<svg xmlns="http://www.w3.org/2000/svg" width="3000" height="1600">' + cells.join('') + '</svg>'
  const image = new Image()
  image.src = 'data:image/svg+xml;charset=utf-8,' + encodeURIComponent(svg)
  await image.decode()
  const canvas = document.createElement('canvas')
  canvas.width = 3000
  canvas.height = 1600
  canvas.getContext('2d', { willReadFrequently: true }).drawImage(image, 0, 0)
  const png = canvas.toDataURL('image/png')
  canvas.width = 0
  canvas.height = 0
  image.removeAttribute('src')
  return png.startsWith('data:image/png;base64,') ? png.length : 0
})()`

const app = await startProgram(program, path.join(root, 'run'), fixtures.workspaceTexts().small)
// The web process's resident memory once the page's garbage is collected.
const settled = async () => {
  await app.inspector.send('Heap.gc', {})
  await sleep(1500)
  return memory(app).WebKitWebProces
}
try {
  await waitFor(app, `!!document.querySelector('.project-open')`)
  const start = await settled()
  const growth = []
  for (let n = 0; n < 6; n++) {
    check((await app.evaluate(drawing(n))) > 0, `drawing ${n + 1} gave a PNG`)
    growth.push((await settled()) - start)
  }
  console.log(`        web process after each drawing, MB over the start: ${growth.map((mb) => mb.toFixed(0)).join(', ')}`)
  check(growth.at(-1) < 3.5 * Math.max(growth[0], 20), 'six dropped drawings leave the web process about two drawings bigger at most', `${growth.at(-1).toFixed(0)} MB after six, ${growth[0].toFixed(0)} MB after one`)
} finally {
  await app.close()
  removeAll(root)
}
finish('dropped pictures')
