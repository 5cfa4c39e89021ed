import { probePageConfig } from '../probe-page.vite'

// Test-only page that runs the interface's file writers over the desktop bridge.
export default probePageConfig(new URL('.', import.meta.url), 'export-probe')
