// What the real-window benches share: the machine's load, the repository, fresh data folders for their runs, and
// the line each figure is printed on.
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { stats } from './steps.mjs'

export const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..')

/** The load averages over 1, 5 and 15 minutes, as printed beside every figure. */
export const machineLoad = () => fs.readFileSync('/proc/loadavg', 'utf8').split(' ').slice(0, 3).join(' ')

/** A fresh folder under the temporary one (`root`), and a new folder inside it for each run (`next()`). */
export function runFolders(name) {
  const root = fs.mkdtempSync(path.join(os.tmpdir(), `vestrand-${name}-`))
  let runs = 0
  return { root, next: () => path.join(root, `run-${++runs}`) }
}

/** One figure: min, median and the 95th percentile (or the max) of `values` in ms, after a label `width` wide. */
export function figureLine(what, values, { width, digits = 1, spread = 'p95' }) {
  const pad = digits ? 9 : 8
  const ms = (v) => (Number.isFinite(v) ? `${v.toFixed(digits)} ms` : '-')
  const s = stats(values)
  const last = spread === 'max' ? Math.max(...values.filter(Number.isFinite)) : s.p95
  return `${what.padEnd(width)} min ${ms(s.min).padStart(pad)}  median ${ms(s.median).padStart(pad)}  ${spread} ${ms(last).padStart(pad)}  (n=${s.n})`
}
