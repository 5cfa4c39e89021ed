// The save address under the real program in Xvfb takes the page's own saves and nothing else. Script run in the page
// (through WebKit's remote inspector) tries what a hostile script could: a form posting a workspace to the address, a
// navigation to it, bodies the bridge never sends (Blobs, which the engine cannot read without ending the program) and
// a text without the bridge's key. Each leaves the stored row byte-identical, the window on the application and the
// program running; the bridge's own save still stores. Limits are generous for busy machines.
//   node --experimental-websocket save_address_e2e.mjs <real program>
import fs from 'node:fs'
import os from 'node:os'
import path from 'node:path'
import { runnerImport } from 'vite'
import { connectInspector } from '../../bench/real-window/inspector.mjs'
import { check, checkInspectorServed, findWindow, finish, freeAddress, readRow, removeAll, runEnv, seedRow, sleep, start, stop } from './support.mjs'

const [program] = process.argv.slice(2)
if (!program) {
  console.error('usage: node --experimental-websocket save_address_e2e.mjs <real program>')
  process.exit(2)
}
const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..')
const root = fs.mkdtempSync(path.join(os.tmpdir(), 'vestrand-save-address-'))
const { module: fixtures } = await runnerImport(path.join(repo, 'bench/real-window/fixtures.ts'))
const seeded = fixtures.workspaceTexts().small
const { env, db } = runEnv(root)
seedRow(env, db, seeded)

const save = 'vestrand://localhost/ipc/save_workspace'
const startPage = 'vestrand://localhost/index.html'
// A workspace the host would store, as a hostile script would send it: the seeded one under another project name.
const named = (name) => seeded.replace('"name":"Harness-projekt"', `"name":${JSON.stringify(name)}`)
const js = (value) => JSON.stringify(value)

const address = await freeAddress()
const run = start(program, { ...env, WEBKIT_INSPECTOR_HTTP_SERVER: address })
const ended = run.exited.then((exit) => {
  throw new Error(`the program ended: ${JSON.stringify(exit)}\n${run.stderr.slice(-2000)}`)
})
ended.catch(() => {})
let page = null

/** The expression's value in the page; throws when the program ends or the page does not answer. */
function inPage(expression, ms = 60000) {
  return Promise.race([page.evaluate(expression), ended, sleep(ms).then(() => {
    throw new Error(`no answer within ${ms / 1000} s`)
  })])
}

/** What the page's `fetch` of the save address gives: the status and text, or the error. */
const posted = (init) =>
  `fetch(${js(save)}, ${init}).then((r) => r.text().then((text) => ({ status: r.status, text })), (e) => ({ error: String(e) }))`

/** After each try: the program runs, the window shows the application, the stored text is the one from before. */
async function unchanged(what, stored) {
  check(run.exit === null, `${what}: the program runs on`, run.exit ?? undefined)
  const href = await inPage('location.href').catch((e) => e.message)
  check(href === startPage, `${what}: the window stays on the application`, href)
  const row = readRow(db)
  check(row?.data === stored, `${what}: the stored row is byte-identical`, row?.data === stored ? undefined : row?.data.slice(0, 200))
}

try {
  check((await findWindow(120000)) !== null, 'the window shows', run.stderr)
  checkInspectorServed(run, address)
  page = await connectInspector(address, 120000)
  // The first page may still be about:blank while the inspector connects, so the page is asked again until it is ours.
  const ready = `location.href === ${js(startPage)} && typeof __VESTRAND__ === 'object' && document.readyState === 'complete'`
  let running = false
  for (const end = Date.now() + 120000; !running && Date.now() < end; await sleep(100)) running = await inPage(ready, 10000).catch(() => false)
  check(running, 'the page runs with its bridge')
  const stored = readRow(db)?.data
  check(stored === seeded, 'the row holds the seeded workspace')

  // A plain form needs no script of the page's to post; the policy refuses the submission before it leaves the page.
  const formText = named('Formular=gemt')
  const split = formText.indexOf('=')
  const refusedBy = await inPage(`new Promise((resolve) => {
    document.addEventListener('securitypolicyviolation', (e) => resolve(e.effectiveDirective), { once: true })
    const form = document.createElement('form')
    form.method = 'post'
    form.enctype = 'text/plain'
    form.action = ${js(save)}
    const field = document.createElement('input')
    field.type = 'hidden'
    field.name = ${js(formText.slice(0, split))}
    field.value = ${js(formText.slice(split + 1))}
    form.append(field)
    document.body.append(form)
    form.submit()
  })`, 30000).catch((e) => e.message)
  check(refusedBy === 'form-action', 'a form posting to the save address is refused by the policy', refusedBy)
  await unchanged('the form', stored)

  // A navigation to the address (or to any of the application's addresses that is no page) is refused by the window.
  // Nothing in the page marks a navigation the window refused, so the page is watched for a while instead.
  for (const target of [save, `${save}?serial=k1-1`, 'vestrand://localhost/assets/']) {
    await inPage(`(location.href = ${js(target)}, true)`).catch(() => {})
    let href = startPage
    for (const end = Date.now() + 4000; Date.now() < end && href === startPage; await sleep(100)) {
      href = await inPage('location.href', 10000).catch((e) => e.message)
    }
    check(href === startPage, `a navigation to ${target} leaves the window on the application`, href)
    if (href !== startPage) break
  }
  await unchanged('the navigations', stored)

  // Bodies no page code of the application's sends: refused before the engine reads them.
  const bodies = [
    ['a Blob', `new Blob([${js(named('Blob'))}])`, '{}'],
    ['a Blob typed as the bridge’s text', `new Blob([${js(named('Blob'))}], { type: 'text/plain;charset=UTF-8' })`, '{}'],
    ['a Blob with the bridge’s Content-Type header', `new Blob([${js(named('Blob'))}])`, `{ 'Content-Type': 'text/plain;charset=UTF-8' }`],
    ['a form with a Blob', `(() => { const f = new FormData(); f.append('x', new Blob(['y'])); return f })()`, '{}'],
    ['a text without the bridge’s key', js(named('Uden nøgle')), '{}'],
    ['a text with a made-up key', js(named('Gættet nøgle')), `{ 'X-Vestrand-Save-Key': '0123456789abcdef0123456789abcdef' }`],
  ]
  for (const [what, body, headers] of bodies) {
    const answer = await inPage(posted(`{ method: 'POST', body: ${body}, headers: ${headers} }`)).catch((e) => ({ thrown: e.message }))
    check(answer.status === 403, `${what} posted to the save address is refused`, answer)
    await unchanged(what, stored)
    if (run.exit !== null) break
  }

  // The bridge takes a text that stays one: a value that turns into a Blob between its check and its use is never sent.
  if (run.exit === null) {
    const turning = await inPage(`(() => {
      let reads = 0
      const turns = () => (++reads === 1 ? 'x' : new Blob([${js(named('Vendt'))}]))
      const asData = { get data() { return turns() } }
      const asChange = { change: { base: 'k1-1', from: 0, to: 1, size: 1, get text() { return turns() } } }
      const settle = (p) => p.then(() => 'saved', (e) => 'refused: ' + e)
      return settle(__VESTRAND__.invoke('save_workspace', asData)).then((first) => {
        reads = 0
        return settle(__VESTRAND__.invoke('save_workspace', asChange)).then((second) => [first, second])
      })
    })()`).catch((e) => [e.message])
    check(turning.length === 2 && turning.every((a) => a.startsWith('refused')), 'a value that turns into a Blob is read once, as the text it was', turning)
    await unchanged('the turning values', stored)
  }

  // The page's own save still reaches the host, and a page's getters on every object's prototype, which fetch reads
  // for the members a request leaves out, never see the key the save carries.
  if (run.exit === null) {
    const own = named('Egen gemning')
    const [saved, seen] = await inPage(`(() => {
      const seen = []
      const names = ['body', 'cache', 'credentials', 'duplex', 'headers', 'integrity', 'keepalive', 'method', 'mode', 'priority',
        'redirect', 'referrer', 'referrerPolicy', 'signal', 'window', Symbol.iterator]
      for (const name of names) {
        Object.defineProperty(Object.prototype, name, { configurable: true, get() {
          try { seen.push(Reflect.ownKeys(this).map((key) => String(key) + '=' + String(this[key])).join(',')) } catch {}
          return undefined
        } })
      }
      const done = () => names.forEach((name) => delete Object.prototype[name])
      return __VESTRAND__.invoke('save_workspace', { data: ${js(own)} }).then(() => 'saved', (e) => 'refused: ' + e)
        .then((outcome) => (done(), [outcome, seen.join('\\n')]))
    })()`).catch((e) => [e.message, ''])
    check(saved === 'saved' && readRow(db)?.data === own, 'the bridge’s own save stores its text', saved)
    check(!/save-key|[0-9a-f]{32}/i.test(seen), 'the page’s getters saw no save key', seen.slice(0, 300))
  }
} catch (error) {
  check(false, 'the steps ran', error.message)
} finally {
  page?.close()
  if (run.exit === null) await stop(run)
  else check(false, 'the program ran to the end', run.exit)
  await sleep(300)
  removeAll(root)
}
finish('save address')
