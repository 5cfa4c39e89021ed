// Probe page for the desktop test: checks what the page can see of the host, then saves a workspace
// that carries its findings, and closes the window through the close request.
const bridge = globalThis.__VESTRAND__
const report = { href: location.href, desktop: bridge?.desktop === true, frozen: Object.isFrozen(bridge ?? {}) }

const violations = []
document.addEventListener('securitypolicyviolation', (e) => {
  violations.push({ directive: e.effectiveDirective, policy: e.originalPolicy })
})

const workspace = (extra) =>
  JSON.stringify({
    schemaVersion: 1,
    projects: [{ id: 'probe', name: 'Probe', tasks: [], phases: [], dependencies: [] }],
    folders: [],
    settings: {},
    ...extra,
  })

const outcome = (promise) =>
  promise.then(
    (value) => ({ ok: true, value }),
    (error) => ({ ok: false, error, type: typeof error }),
  )

const show = (lines) => {
  const root = document.getElementById('root')
  root.innerHTML = '<h1 style="font-weight: 600">Vestrand · probe</h1>'
  const list = document.createElement('ul')
  for (const [text, good] of lines) {
    const item = document.createElement('li')
    item.className = good ? 'ok' : 'bad'
    item.textContent = text
    list.append(item)
  }
  root.append(list)
  // A task link as imported files carry them; the test clicks it.
  const link = document.createElement('a')
  link.href = 'https://example.com/task?id=7&x=$(touch /tmp/vestrand-probe-shell)'
  link.target = '_blank'
  link.textContent = 'Åbn opgavelink'
  link.setAttribute('style', 'position: fixed; right: 0; bottom: 0; width: 240px; height: 60px; display: block')
  root.append(link)
}

async function main() {
  // Lands in the web view's own storage, which the test looks for in the data folder.
  localStorage.setItem('vestrand-probe', 'kept')
  report.localStorage = localStorage.getItem('vestrand-probe')
  report.firstCallAt = Date.now()
  const loaded = await outcome(bridge.invoke('load_workspace'))
  report.load = loaded
  if (!loaded.ok) {
    // A stored workspace that cannot be read is never overwritten.
    show([[`load_workspace: ${loaded.error}`, false]])
    await bridge.invoke('window_destroy')
    return
  }

  // Loaded again after its process ended: the probe already ran here, so this page only answers the close request.
  const earlier = typeof loaded.value === 'string' ? JSON.parse(loaded.value).probe : undefined
  if (earlier?.export?.folder) {
    const again = { ...earlier, reloaded: true }
    window.addEventListener('vestrand:close-requested', async () => {
      again.closeRequested = true
      await bridge.invoke('save_workspace', { data: workspace({ probe: again }) })
      await bridge.invoke('window_destroy')
    })
    await bridge.invoke('window_close_listen')
    show([['loaded again after its process ended', true]])
    return
  }

  report.secureContext = window.isSecureContext
  report.randomUUID = typeof crypto.randomUUID === 'function' && crypto.randomUUID().length === 36
  window.inlineRan = false
  const inline = document.createElement('script')
  inline.textContent = 'window.inlineRan = true'
  document.head.append(inline)
  report.inlineScriptRan = window.inlineRan
  try {
    report.evalRan = (0, eval)('true')
  } catch {
    report.evalRan = false
  }
  const styled = document.createElement('div')
  styled.setAttribute('style', 'width: 37px')
  document.body.append(styled)
  report.inlineStyleApplied = styled.getBoundingClientRect().width === 37
  report.foreignFetch = await outcome(fetch('https://example.invalid/').then(() => 'fetched'))
  report.rejections = {
    unknown: await outcome(bridge.invoke('load_workspaces')),
    notGranted: await outcome(bridge.invoke('window_set_title', { title: 'x' })),
    forbiddenPath: await outcome(bridge.invoke('file_write', { path: '/tmp/vestrand-probe-forbidden', base64: 'AA==' })),
    zoomRange: await outcome(bridge.invoke('webview_set_zoom', { factor: 3 })),
    badArgument: await outcome(bridge.invoke('save_workspace', {})),
  }
  report.zoom = await outcome(bridge.invoke('webview_set_zoom', { factor: 1 }))
  report.alertReturned = (window.alert('probe'), true)
  report.confirmAnswer = window.confirm('probe?')
  // Web links leave through the desktop's browser; the view itself never leaves its origin, and a
  // script without a user's click opens nothing.
  report.openedView = window.open('https://example.com/popup', '_blank')
  location.href = 'https://example.com/away'
  await new Promise((resolve) => setTimeout(resolve, 300))
  report.openedView = report.openedView === null ? null : 'a second view'
  report.stayed = location.href === report.href
  report.violations = violations

  // A save's text goes as a request body to the scheme's one save address, which takes nothing else; the policy
  // lets the page reach no other address of the scheme.
  const saveAddress = 'vestrand://localhost/ipc/save_workspace'
  const posted = (init, url = saveAddress) =>
    outcome(fetch(url, init).then(async (response) => ({ status: response.status, text: await response.text() })))
  report.posted = {
    invalid: await outcome(bridge.invoke('save_workspace', { data: '{"schemaVersion":2,"projects":[],"settings":{}}' })),
    empty: await outcome(bridge.invoke('save_workspace', { data: '' })),
    put: await posted({ method: 'PUT', body: '{}' }),
    otherAddress: await posted({ method: 'POST', body: '{}' }, 'vestrand://localhost/ipc/create_backup'),
  }
  // A named save's text can be changed by the next save carrying only the bytes that differ: "blå" becomes "grønt".
  const named = workspace({ probe: 'blå' })
  const changed = workspace({ probe: 'grønt' })
  const bytes = (text) => new TextEncoder().encode(text).length
  const from = bytes(named.slice(0, named.indexOf('blå')))
  const change = (base, serial) => ({ serial, change: { base, from, to: from + bytes('blå'), size: bytes(changed), text: 'grønt' } })
  report.changed = {
    named: await outcome(bridge.invoke('save_workspace', { data: named, serial: 'probe-1' })),
    change: await outcome(bridge.invoke('save_workspace', change('probe-1', 'probe-2'))),
    stored: (await outcome(bridge.invoke('load_workspace'))).value === changed,
    stale: await outcome(bridge.invoke('save_workspace', change('probe-1', 'probe-3'))),
  }
  report.save = await outcome(bridge.invoke('save_workspace', { data: workspace({ probe: report }) }))
  report.listen = await outcome(bridge.invoke('window_close_listen'))
  show([
    [`served from ${report.href}`, report.href.startsWith('vestrand://localhost/')],
    [`bridge present: ${report.desktop}`, report.desktop],
    [`inline script refused: ${!report.inlineScriptRan}`, !report.inlineScriptRan],
    [`secure context: ${report.secureContext}`, report.secureContext],
    [`save_workspace: ${report.save.ok ? 'saved' : report.save.error}`, report.save.ok],
  ])

  // The test accepts the suggested name in the save dialog; the picked path becomes writable, and
  // only that path.
  const picked = await outcome(
    bridge.invoke('dialog_save', {
      defaultPath: 'probe-export.vestrand-projekt',
      filter: { name: 'VESTRAND-PROJEKT', extensions: ['vestrand-projekt'] },
    }),
  )
  report.export = { picked }
  if (picked.ok && typeof picked.value === 'string') {
    report.export.write = await outcome(bridge.invoke('file_write', { path: picked.value, base64: btoa('Vestrand ✓'.replace(/✓/, 'ok')) }))
    const sibling = picked.value.replace(/[^/]*$/, 'sibling.txt')
    report.export.sibling = await outcome(bridge.invoke('file_write', { path: sibling, base64: 'AA==' }))
    report.export.siblingPath = sibling
  }
  // The folder picker grants what lies inside the chosen folder.
  const start = typeof picked.value === 'string' ? picked.value.replace(/\/[^/]*$/, '') : undefined
  const folder = await outcome(bridge.invoke('dialog_pick_folder', start ? { defaultPath: start } : {}))
  report.export.folder = folder
  if (folder.ok && typeof folder.value === 'string') {
    report.export.inFolder = await outcome(bridge.invoke('file_write', { path: `${folder.value}/in-folder.txt`, base64: btoa('inside') }))
  }
  await bridge.invoke('save_workspace', { data: workspace({ probe: report }) })

  // The test closes the window like the title-bar button; the page saves once more, then destroys it.
  window.addEventListener('vestrand:close-requested', async () => {
    report.closeRequested = true
    await bridge.invoke('save_workspace', { data: workspace({ probe: report }) })
    await bridge.invoke('window_destroy')
  })
}

main().catch((error) => show([[`probe failed: ${error}`, false]]))
