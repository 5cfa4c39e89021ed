import { defineConfig } from 'vitest/config'

// Unit tests live beside the code as *.test.ts(x); browser tests have their own config.
export default defineConfig({
  test: {
    include: ['interface/**/*.test.{ts,tsx}'],
    environment: 'node',
    setupFiles: ['interface/state/testing/load-schema-setup.ts'],
    testTimeout: 30_000,
  },
})
