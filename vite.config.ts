import { defineConfig } from 'vite'
import react from '@vitejs/plugin-react'
import tailwindcss from '@tailwindcss/vite'
import { fileURLToPath } from 'node:url'

const here = (path: string) => fileURLToPath(new URL(path, import.meta.url))

// The shipped interface: interface/public/index.html is the entry, files in
// interface/public/static land at the root of dist/, everything else under /assets/.
export default defineConfig({
  root: here('./interface/public'),
  publicDir: here('./interface/public/static'),
  base: '/',
  plugins: [react(), tailwindcss()],
  build: {
    outDir: here('./dist'),
    emptyOutDir: true,
    assetsDir: 'assets',
    target: 'es2022',
    modulePreload: { polyfill: false },
    // One style sheet, loaded with the page, so a part that arrives later is styled the moment it shows.
    cssCodeSplit: false,
    rolldownOptions: {
      output: {
        // The one style sheet keeps the entry's name, as the host and its tests know it.
        assetFileNames: (asset) => (asset.names.includes('style.css') ? 'assets/index-[hash][extname]' : 'assets/[name]-[hash][extname]'),
      },
    },
  },
})
