import { availableParallelism } from 'node:os'
import { defineConfig } from 'vitest/config'

// Browser tests drive Debian's Chromium through playwright-core against built pages.
export default defineConfig({
  test: {
    include: ['tests/e2e/**/*.e2e.ts'],
    environment: 'node',
    globalSetup: ['tests/e2e/support/global-setup.ts'],
    testTimeout: 120_000,
    hookTimeout: 120_000,
    fileParallelism: true,
    // Each worker runs its own Chromium; half the cores keeps timing checks steady.
    maxWorkers: Math.max(1, Math.floor(availableParallelism() / 2)),
    passWithNoTests: true,
  },
})
