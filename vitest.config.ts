import { defineConfig } from 'vitest/config'

// Unit tests live beside the code as *.test.ts(x); browser tests have their own config.
export default defineConfig({
  test: {
    include: ['interface/**/*.test.{ts,tsx}'],
    environment: 'node',
    testTimeout: 30_000,
  },
})
