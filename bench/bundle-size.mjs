// Sizes of the interface build in dist/ (run `npm run build` first): the initial script, which the
// page document loads before anything shows, and every chunk that loads later. Prints figures only.
//   node bench/bundle-size.mjs
import fs from 'node:fs'
import path from 'node:path'
import zlib from 'node:zlib'

const dist = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../dist')
const html = fs.readFileSync(path.join(dist, 'index.html'), 'utf8')
const initial = [...html.matchAll(/<(?:script[^>]*\ssrc|link[^>]*rel="modulepreload"[^>]*\shref)="\/([^"]+\.js)"/g)].map((m) => m[1])
const scripts = fs.readdirSync(path.join(dist, 'assets')).filter((file) => file.endsWith('.js')).map((file) => `assets/${file}`)
const size = (file) => fs.statSync(path.join(dist, file)).size
const brotli = (file) => zlib.brotliCompressSync(fs.readFileSync(path.join(dist, file))).length
const kb = (bytes) => `${(bytes / 1000).toFixed(1)} kB`.padStart(9)

const total = initial.reduce((sum, file) => sum + size(file), 0)
console.log(`initial script: ${kb(total)} (brotli ${kb(initial.reduce((sum, file) => sum + brotli(file), 0)).trim()}), goal under 350 kB`)
for (const file of initial) console.log(`  ${kb(size(file))}  ${file}`)
const later = scripts.filter((file) => !initial.includes(file)).sort((a, b) => size(b) - size(a))
console.log(`loaded on demand: ${later.length} chunks, ${kb(later.reduce((sum, file) => sum + size(file), 0)).trim()}`)
for (const file of later) console.log(`  ${kb(size(file))}  ${file}`)
