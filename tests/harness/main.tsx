import { Component, useEffect, type ComponentType, type ReactNode } from 'react'
import { createRoot } from 'react-dom/client'
import './harness.css'
import { loadSchema } from '../../interface/model/load-schema'
import { StoreKitSettings } from '../../interface/shell/kit-settings'
import { markKeyboardFocus } from '../../interface/kit/focus-ring'
import { pressAfterDrag } from '../../interface/kit/press-after-drag'

// Each page file default-exports the component to show; ?page=<file name without .tsx>.
const pages = import.meta.glob<{ default: ComponentType }>('./pages/*.tsx')

const params = new URLSearchParams(location.search)
const root = document.documentElement
if (params.get('theme') === 'dark') root.classList.add('dark')
if (params.get('motion') === 'off') root.classList.add('no-motion')
// As the app's start does: a focus placed by script after a key shows its ring.
markKeyboardFocus(window)
// As the app's start does: the first press after an HTML drag gets its pointerdown.
pressAfterDrag(window)

// Tests wait for data-harness: "ready" once the page has committed, else "missing" or "error".
function fail(state: 'missing' | 'error', message: string): ReactNode {
  root.dataset.harness = state
  return <pre id="harness-error">{message}</pre>
}

function Ready({ page: Page }: { page: ComponentType }) {
  useEffect(() => {
    root.dataset.harness = 'ready'
  }, [])
  return <Page />
}

class Boundary extends Component<{ children: ReactNode }, { error: unknown }> {
  override state = { error: null as unknown }
  static getDerivedStateFromError(error: unknown) {
    return { error }
  }
  override render() {
    const { error } = this.state
    if (error === null) return this.props.children
    return fail('error', error instanceof Error ? (error.stack ?? error.message) : String(error))
  }
}

async function start() {
  const name = params.get('page') ?? ''
  const load = pages[`./pages/${name}.tsx`]
  const mount = createRoot(document.getElementById('root')!)
  if (!load) {
    mount.render(fail('missing', `Unknown harness page "${name}". Known: ${Object.keys(pages).join(', ')}`))
    return
  }
  try {
    // Pages put workspaces straight into the store, which the app only does once the validator is loaded.
    const [{ default: Page }] = await Promise.all([load(), loadSchema()])
    mount.render(
      <Boundary>
        <StoreKitSettings>
          <Ready page={Page} />
        </StoreKitSettings>
      </Boundary>,
    )
  } catch (error) {
    mount.render(fail('error', String(error)))
  }
}

void start()
