import { defineConfig } from 'vite'
import { fileURLToPath } from 'node:url'

// The build of a test-only page of this folder that drives interface modules over the desktop bridge;
// the page's folder is given as the root (`vite build <folder> -c <this file>`). The desktop test build
// passes its own --outDir; the output never goes into dist/.
export default defineConfig({
  publicDir: false,
  base: '/',
  logLevel: 'warn',
  build: {
    outDir: fileURLToPath(new URL('../../build/probe-page', import.meta.url)),
    emptyOutDir: true,
    assetsDir: 'assets',
    target: 'es2022',
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
  },
})
