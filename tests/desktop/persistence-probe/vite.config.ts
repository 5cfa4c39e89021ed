import { defineConfig } from 'vite'
import { fileURLToPath } from 'node:url'

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url))

// Test-only page that drives the interface's persistence client over the desktop bridge. The desktop
// test build passes its own --outDir; the output never goes into dist/.
export default defineConfig({
  root: here('.'),
  publicDir: false,
  base: '/',
  logLevel: 'warn',
  build: {
    outDir: here('../../../build/persistence-probe'),
    emptyOutDir: true,
    assetsDir: 'assets',
    target: 'es2022',
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
  },
})
