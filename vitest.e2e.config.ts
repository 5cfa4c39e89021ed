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
    // Each worker runs its own Chromium; half the cores keeps timing checks steady. Two at the least: the
    // tests mostly wait on the page, and one at a time would take a two-core machine well over the hour.
    maxWorkers: Math.max(2, Math.floor(availableParallelism() / 2)),
    passWithNoTests: true,
    // A poll waits for a state the page reaches on its own; a loaded two-core machine can take seconds.
    expect: { poll: { timeout: 10_000 } },
  },
})
