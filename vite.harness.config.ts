import { defineConfig } from 'vite'
import react from '@vitejs/plugin-react'
import tailwindcss from '@tailwindcss/vite'
import { fileURLToPath } from 'node:url'

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url))

// Test-only app that renders one page of tests/harness/pages with the real style sheet;
// it is built into build/harness and served under /harness/, never into dist/.
export default defineConfig({
  root: here('./tests/harness'),
  publicDir: false,
  base: '/harness/',
  plugins: [react(), tailwindcss()],
  logLevel: 'warn',
  build: {
    outDir: here('./build/harness'),
    emptyOutDir: true,
    assetsDir: 'assets',
    target: 'es2022',
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
  },
})
