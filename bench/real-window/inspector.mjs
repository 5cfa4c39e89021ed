// A minimal client of WebKitGTK's remote inspector (the program started with WEBKIT_INSPECTOR_HTTP_SERVER): runs
// expressions in the page of the program's one web view. Needs Node's WebSocket (node --experimental-websocket on 20).
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms))

/** Connects to the first inspectable page at `address` (host:port), retrying until `ms` has passed. */
export async function connectInspector(address, ms = 60000) {
  const until = Date.now() + ms
  for (;;) {
    try {
      return await connectOnce(address, until)
    } catch (error) {
      if (Date.now() >= until) throw error
      await sleep(200)
    }
  }
}

async function connectOnce(address, until) {
  let socketPath = null
  while (!socketPath && Date.now() < until) {
    try {
      const listing = await (await fetch(`http://${address}/`, { signal: AbortSignal.timeout(10000) })).text()
      socketPath = listing.match(/\/socket\/\d+\/\d+\/WebPage/)?.[0] ?? null
    } catch {}
    if (!socketPath) await sleep(200)
  }
  if (!socketPath) throw new Error(`no inspectable page at ${address}`)
  const socket = new WebSocket(`ws://${address}${socketPath}`)
  let target = null
  let nextId = 1
  const pending = new Map()
  const listeners = new Set()
  const targetReady = new Promise((resolve) => {
    socket.onmessage = (event) => {
      const message = JSON.parse(String(event.data))
      if (message.method === 'Target.targetCreated' && message.params.targetInfo.type === 'page') {
        target = message.params.targetInfo.targetId
        resolve()
      } else if (message.method === 'Target.dispatchMessageFromTarget') {
        const inner = JSON.parse(message.params.message)
        if (inner.method) for (const listener of listeners) listener(inner)
        const waiter = pending.get(inner.id)
        if (waiter) {
          pending.delete(inner.id)
          waiter(inner)
        }
      }
    }
  })
  // A page another client holds never announces itself to this one: the wait ends, and says so.
  let timer = null
  const failed = new Promise((resolve, reject) => {
    socket.onerror = () => reject(new Error('inspector socket failed'))
    socket.onclose = () => reject(new Error(`the inspector at ${address} closed the connection`))
    const wait = Math.max(5000, Math.min(30000, until - Date.now()))
    timer = setTimeout(() => reject(new Error(`the page at ${address} did not announce itself within ${Math.round(wait / 1000)} s`)), wait)
  })
  failed.catch(() => {})
  try {
    await Promise.race([new Promise((resolve) => (socket.onopen = resolve)).then(() => targetReady), failed])
  } catch (error) {
    socket.close()
    throw error
  } finally {
    clearTimeout(timer)
  }

  // A page that never answers (a hung web process) fails the call instead of stalling the driver for good.
  function send(method, params, ms = 120000) {
    const id = nextId++
    const answer = new Promise((resolve, reject) => {
      const late = setTimeout(() => {
        pending.delete(id)
        reject(new Error(`the page did not answer ${method} within ${ms / 1000} s`))
      }, ms)
      pending.set(id, (reply) => {
        clearTimeout(late)
        resolve(reply)
      })
    })
    socket.send(JSON.stringify({ id: nextId++, method: 'Target.sendMessageToTarget', params: { targetId: target, message: JSON.stringify({ id, method, params }) } }))
    return answer
  }

  /** The value of `expression` (a promise is awaited); throws the page's exception text. */
  async function evaluate(expression) {
    // Every expression is awaited, so one call shape serves values and promises alike.
    let reply = await send('Runtime.evaluate', { expression: `(async () => (${expression}))()`, returnByValue: false })
    if (!reply.error && !reply.result.wasThrown) {
      reply = await send('Runtime.awaitPromise', { promiseObjectId: reply.result.result.objectId, returnByValue: true })
    }
    if (reply.error) throw new Error(reply.error.message)
    if (reply.result.wasThrown) throw new Error(reply.result.result.description ?? 'page exception')
    return reply.result.result.value
  }

  /** Calls `listener` with every event the page's inspector sends; returns the unsubscribe. */
  function onEvent(listener) {
    listeners.add(listener)
    return () => listeners.delete(listener)
  }

  /** Settles once the program has answered the close: it then holds no client any more. */
  function close() {
    if (socket.readyState === WebSocket.CLOSED) return Promise.resolve()
    const closed = new Promise((resolve) => socket.addEventListener('close', () => resolve()))
    socket.close()
    return closed
  }

  return { evaluate, send, onEvent, close }
}
