import { defineConfig, type UserConfig } from 'vite'
import { fileURLToPath } from 'node:url'

/**
 * The build of a test-only page of this folder that drives interface modules over the desktop bridge;
 * `folder` is the page's own folder URL. The desktop test build passes its own --outDir, so the
 * output never goes into dist/.
 */
export function probePageConfig(folder: URL, name: string): UserConfig {
  return defineConfig({
    root: fileURLToPath(folder),
    publicDir: false,
    base: '/',
    logLevel: 'warn',
    build: {
      outDir: fileURLToPath(new URL(`../../../build/${name}`, folder)),
      emptyOutDir: true,
      assetsDir: 'assets',
      target: 'es2022',
      modulePreload: { polyfill: false },
      reportCompressedSize: false,
    },
  })
}
