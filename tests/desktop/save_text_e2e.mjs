// Saves whose text holds a lone surrogate, by every door the page has to the host, under Xvfb (run through
// run_save_text_e2e.sh by CTest). The probe program is the real entry point around save-text-probe/, which sends
// each text, reads the stored text back after each, and stores its findings in the row before it closes.
//   node save_text_e2e.mjs <save text probe program>
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { check, finish, readRow, removeAll, runEnv, start, waitForExit } from './support.mjs'

const [program] = process.argv.slice(2)
if (!program) {
  console.error('usage: node save_text_e2e.mjs <save text probe program>')
  process.exit(2)
}

// A lone surrogate is refused as the host refuses one written as bytes; an escaped one as before.
const expected = {
  'escaped high surrogate': 'The surrogate pair in string is invalid at line 1 column 53',
  'escaped low surrogate': 'invalid unicode code point at line 1 column 61',
  'lone high surrogate': 'invalid unicode code point at line 1 column 58',
  'lone low surrogate': 'invalid unicode code point at line 1 column 58',
  'two lone surrogates': 'invalid unicode code point at line 1 column 59',
  'lone surrogate after the text': 'trailing characters at line 1 column 119',
}

const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-save-text-'))
const { env, db } = runEnv(root)
const run = start(program, env, root)
const exit = await waitForExit(run, 90000)
check(exit && exit.code === 0, 'the page sent every text and closed the window', exit ?? `no exit after 90 s\n${run.stderr}`)
const row = readRow(db)
const report = row ? JSON.parse(row.data).probe : undefined
check(report !== undefined, 'the page stored its findings', run.stderr)
if (report) {
  for (const door of ['whole', 'change', 'message']) {
    for (const [label, message] of Object.entries(expected)) {
      const found = report[`${door}: ${label}`]
      if (found === undefined && door === 'change' && label === 'lone surrogate after the text') continue
      check(found && !found.result.ok && found.result.error === message && found.unchanged,
        `${door} save, ${label}: refused with "${message}", the stored text unchanged`, found)
    }
  }
  check(report['change: pair'].result.ok && report['whole: pair'].result.ok && JSON.parse(report.last).projects[0].name === 'Plan 🚀🚀🚀',
    'texts with surrogate pairs still save, whole and as a change', report)
}
removeAll(root)
finish('save text')
