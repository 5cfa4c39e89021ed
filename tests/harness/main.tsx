import { useEffect, type ComponentType } from 'react'
import { createRoot } from 'react-dom/client'
import './harness.css'

// Each page file default-exports the component to show; ?page=<file name without .tsx>.
const pages = import.meta.glob<{ default: ComponentType }>('./pages/*.tsx')

const params = new URLSearchParams(location.search)
const root = document.documentElement
if (params.get('theme') === 'dark') root.classList.add('dark')
if (params.get('motion') === 'off') root.classList.add('no-motion')

function Ready({ page: Page }: { page: ComponentType }) {
  // Tests wait for this mark, set once React has committed the page.
  useEffect(() => {
    root.dataset.harness = 'ready'
  }, [])
  return <Page />
}

async function start() {
  const name = params.get('page') ?? ''
  const load = pages[`./pages/${name}.tsx`]
  const mount = createRoot(document.getElementById('root')!)
  if (!load) {
    root.dataset.harness = 'missing'
    mount.render(<p>Unknown harness page “{name}”. Known: {Object.keys(pages).join(', ')}</p>)
    return
  }
  const { default: Page } = await load()
  mount.render(<Ready page={Page} />)
}

void start()
