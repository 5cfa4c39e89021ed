import { probePageConfig } from '../probe-page.vite'

// Test-only page that drives the interface's persistence client over the desktop bridge.
export default probePageConfig(new URL('.', import.meta.url), 'persistence-probe')
